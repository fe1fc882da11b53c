// The plugin's console commands and variables, and how they drive the training.
#include "training_host.h"

namespace {

using testing_support::matchesRow0;

class ConsoleOptions : public testing_support::TrainingHost {};

TEST_F(ConsoleOptions, VariablesAreRegisteredInOrderWithTheirArguments) {
    struct Expected {
        const char* name;
        const char* defaultValue;
        const char* description;
        bool searchable, hasMin;
        float min;
        bool hasMax;
        float max;
        bool saveToConfig;
    };
    const Expected expected[] = {
        {"QLM_enabled", "0", "Enable QLM", true, true, 0, true, 1, false},
        {"QLM_training_mode", "Default Pack", "Select training mode", true, false, 0, false, 0, true},
        {"QLM_difficulty", "14", "Difficulty", true, true, 5, true, 25, true},
        {"QLM_best_times", "1080,1080,1080,1080,1080,1080,1080,1080,1080,1080", "High scores", false, false, 0, false,
         0, true},
        {"QLM_round_time_limit", "5", "Replay round time limit", true, true, 1, true, 8, true},
        {"QLM_lock_training", "0", "Replay current orientation", true, true, 0, true, 1, false},
    };
    std::vector<const host::Variable*> registered;
    for (const host::Variable* v : host.console().variables()) {
        if (v->definition.name.rfind("QLM_", 0) == 0) registered.push_back(v);
    }
    ASSERT_EQ(registered.size(), std::size(expected));
    for (std::size_t i = 0; i < registered.size(); ++i) {
        const host::VariableDefinition& definition = registered[i]->definition;
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(definition.name, e.name);
        EXPECT_EQ(definition.defaultValue, e.defaultValue);
        EXPECT_EQ(registered[i]->value, e.defaultValue);
        EXPECT_EQ(definition.description, e.description);
        EXPECT_EQ(definition.searchable, e.searchable);
        EXPECT_EQ(definition.hasMin, e.hasMin);
        EXPECT_EQ(definition.min, e.min);
        EXPECT_EQ(definition.hasMax, e.hasMax);
        EXPECT_EQ(definition.max, e.max);
        EXPECT_EQ(definition.saveToConfig, e.saveToConfig);
    }
}

TEST_F(ConsoleOptions, TheHostClampsToTheVariablesBounds) {
    struct Case {
        const char* line;
        const char* name;
        const char* reads;
    };
    for (const Case& c :
         {Case{"QLM_difficulty 100", "QLM_difficulty", "25"}, Case{"QLM_difficulty 2", "QLM_difficulty", "5"},
          Case{"QLM_round_time_limit 0", "QLM_round_time_limit", "1"},
          Case{"QLM_round_time_limit 9", "QLM_round_time_limit", "8"}, Case{"QLM_enabled 5", "QLM_enabled", "1"},
          Case{"QLM_lock_training -3", "QLM_lock_training", "0"}, Case{"QLM_difficulty 20", "QLM_difficulty", "20"}}) {
        run(c.line);
        EXPECT_EQ(value(c.name), c.reads) << c.line;
    }
    const std::size_t before = logLines().size();
    run("QLM_difficulty");
    ASSERT_EQ(logLines().size(), before + 1);
    EXPECT_EQ(logLines().back(), "QLM_difficulty \"20\"");
}

TEST_F(ConsoleOptions, StartWithExtraWordsBehavesAsWithout) {
    run("QLM_enabled 1");
    run("quelmara please start now");
    EXPECT_EQ(host.drawableCount(), 1u);
    EXPECT_EQ(host.game().car.rotation.Roll, -16384);
    frames(1);
    EXPECT_TRUE(marksRow(1));
}

TEST_F(ConsoleOptions, StartWhileDisabledStillRewindsThePack) {
    start();
    turnCar(matchesRow0);
    frames(1);  // row 0 done at once; row 1 is set up
    frames(1);
    ASSERT_TRUE(marksRow(2));
    run("QLM_enabled 0");
    run("quelmara");
    run("QLM_enabled 1");
    frames(1);  // the round in progress goes on, but the pack position is back at row 0
    EXPECT_TRUE(marksRow(1));
    EXPECT_EQ(host.game().car.rotation.Pitch, 9850) << "no round was set up while disabled";
}

TEST_F(ConsoleOptions, StartRewindsThePackInEveryMode) {
    start();
    turnCar(matchesRow0);
    frames(1);
    run("QLM_training_mode 1; quelmara");  // random round; the pack position is zeroed too
    run("QLM_training_mode 0");
    run("quelmara");
    EXPECT_EQ(host.game().car.rotation.Roll, -16384) << "row 0 again";
}

TEST_F(ConsoleOptions, StopLeavesTheEnableFlagAndTheTrainingRunning) {
    start();
    run("QLM_disable");
    EXPECT_EQ(value("QLM_enabled"), "1");
    host.game().car.location = {1, 2, 3};
    frames(1);
    EXPECT_EQ(host.game().car.location.Y, 2000.0f) << "still enabled: the frame holds the car";
    EXPECT_FALSE(texts().empty());
}

TEST_F(ConsoleOptions, HandlersMirrorExactlyTheirFourVariables) {
    start();
    frames(1);
    const Rotator before = host.game().car.rotation;

    run("QLM_training_mode 2");
    frames(1);
    EXPECT_FALSE(drew("Best Times")) << "mode 2 draws no table";
    EXPECT_EQ(host.game().car.rotation.Yaw, before.Yaw) << "changing the mode sets up no round";

    run("QLM_training_mode 0; QLM_best_times 1,1,1; QLM_difficulty 5");
    frames(1);
    EXPECT_TRUE(drew("--Orientation 1: 9.00")) << "best times are not mirrored";

    // The round time limit feeds the replay rule: one second makes a two-second round a replay.
    run("QLM_round_time_limit 1; quelmara");
    finishRow0After(240);
    EXPECT_EQ(host.game().car.rotation.Roll, -16384);
    frames(1);
    EXPECT_TRUE(drew("Replaying round, your time was 2.00s"));

    run("QLM_enabled 0");
    host.game().car.location = {1, 2, 3};
    frames(1);
    EXPECT_EQ(host.game().car.location.Y, 2.0f) << "disabled: the frame does nothing";
}

TEST_F(ConsoleOptions, ModeDefaultTextMeansTheDefaultPack) {
    EXPECT_EQ(value("QLM_training_mode"), "Default Pack");
    start();
    frames(1);
    EXPECT_TRUE(drew("Best Times"));
}

}  // namespace
