// The per-frame check: holding the car, counting ticks, the success test and the best times.
#include "training_host.h"

namespace {

using testing_support::matchesRow0;

class FrameCheck : public testing_support::TrainingHost {
protected:
    // Replaces a plugin variable with one of the host's, without bounds.
    void replaceVariable(const std::string& name, const std::string& valueText) {
        // The variable may be gone already (a test that removed it first); it is registered anew either way.
        static_cast<void>(host.console().removeVariable(name));
        host.console().registerVariable(host::hostOwner, {name, valueText, "", true, false, 0, false, 0, true});
    }
    static constexpr Rotator row1Target = {-7175, -694, 15673};
};

TEST_F(FrameCheck, MatchingTheFirstTargetEndsTheRoundOnTheFirstFrame) {
    start();
    turnCar(matchesRow0);
    frames(1);
    EXPECT_EQ(value("QLM_best_times"), "1,1080,1080,1080,1080,1080,1080,1080,1080,1080,");
    EXPECT_EQ(timesRun("writeconfig"), 1);
    ASSERT_FALSE(host.executedLines().empty());
    EXPECT_FALSE(host.executedLines().back().logged) << "writeconfig runs with its flag false";
    EXPECT_NE(host.savedConfig().find("QLM_best_times \"1,1080,1080,1080,1080,1080,1080,1080,1080,1080,\""),
              std::string::npos);
    EXPECT_TRUE(drew("New Personal Best!"));
    EXPECT_TRUE(drew("--Orientation 2: 9.00"));
    EXPECT_TRUE(drew("Orientation 1: 0.00"));
    EXPECT_EQ(host.game().car.rotation.Pitch, 9850) << "row 1 is set up";
}

TEST_F(FrameCheck, ARoundEndsOnlyOnFramesThatTurnThePhaseFlagTrue) {
    start();
    turnCar(matchesRow0);
    frames(1);  // the phase flag is now true
    turnCar(row1Target);
    frames(1);
    EXPECT_EQ(value("QLM_best_times"), "1,1080,1080,1080,1080,1080,1080,1080,1080,1080,") << "aligned, but no success";
    frames(1);
    EXPECT_EQ(value("QLM_best_times"), "1,2,1080,1080,1080,1080,1080,1080,1080,1080,");
}

TEST_F(FrameCheck, NoRoundEndsWithAZeroMarginOrAnErrorThatIsNoNumber) {
    struct Case {
        const char* name;
        const char* difficulty;
        Rotator car;
    };
    // The exact target of row 0 gives an underside dot product of 1.00000012, whose arc cosine is
    // no number, even at the widest margin.
    for (const Case& c : {Case{"margin 0", "0", matchesRow0}, Case{"error no number", "25", {5072, -16384, 0}}}) {
        SCOPED_TRACE(c.name);
        reload();
        replaceVariable("QLM_difficulty", c.difficulty);
        start();
        turnCar(c.car);
        frames(50);
        EXPECT_EQ(value("QLM_best_times"), "1080,1080,1080,1080,1080,1080,1080,1080,1080,1080");
        EXPECT_TRUE(marksRow(1));
    }
}

TEST_F(FrameCheck, EqualToTheBestTimeIsNoNewBest) {
    run("QLM_best_times 1,1080");
    start();
    turnCar(matchesRow0);
    frames(1);
    EXPECT_EQ(value("QLM_best_times"), "1,1080") << "nothing saved";
    EXPECT_EQ(timesRun("writeconfig"), 0);
    EXPECT_FALSE(drew("New Personal Best!"));
    EXPECT_TRUE(marksRow(2)) << "the next round is set up all the same";
}

TEST_F(FrameCheck, ASlowerRoundOnAPlayedRowKeepsItsBestTime) {
    run("QLM_best_times 1,2");
    start();
    turnCar(matchesRow0);
    frames(1);
    turnCar(row1Target);
    frames(2);  // row 1 in 2 ticks: equal again
    // Row 2 in 700 ticks: below 1080, a new best, and a replay since it took the limit or longer.
    turnCar({0, 0, 0});
    frames(699);
    turnCar({-6488, -17583, 18034});
    frames(1);
    EXPECT_EQ(value("QLM_best_times"), "1,2,700,1080,1080,1080,1080,1080,1080,1080,");
    EXPECT_EQ(timesRun("writeconfig"), 1);
    EXPECT_TRUE(drew("--Orientation 3: 5.83"));
    EXPECT_TRUE(drew("New Personal Best!"));
    EXPECT_TRUE(drew("Replaying round, your time was 5.83s"));
}

TEST_F(FrameCheck, RandomModesKeepNoBestTimes) {
    for (const char* mode : {"1", "2", "3"}) {
        SCOPED_TRACE(mode);
        reload();
        run(std::string("QLM_training_mode ") + mode);
        start();
        frames(1);
        EXPECT_TRUE(finishRoundByArrow()) << "the round ended and the next one gave the car its start rotation";
        EXPECT_EQ(value("QLM_best_times"), "1080,1080,1080,1080,1080,1080,1080,1080,1080,1080");
        EXPECT_EQ(timesRun("writeconfig"), 0);
        EXPECT_FALSE(drew("Best Times"));
        EXPECT_FALSE(drew("New Personal Best!"));
    }
}

TEST_F(FrameCheck, GuardsStopTheWholeFrame) {
    struct Case {
        const char* name;
        void (*breakIt)(host::Host&);
    };
    const Case cases[] = {
        {"outside freeplay", [](host::Host& h) { h.game().freeplay = false; }},
        {"without a game state", [](host::Host& h) { h.game().setGameStatePresent(false); }},
        {"disabled", [](host::Host& h) { h.executeCommand("QLM_enabled 0"); }},
        {"without a car", [](host::Host& h) { h.game().setCarPresent(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reload();
        host.game() = host::GameWorld();
        start();
        turnCar({0, 0, 0});
        frames(9);
        c.breakIt(host);
        host.game().car.location = {1, 2, 3};
        frames(20);
        EXPECT_TRUE(host.canvas().calls().empty());
        if (host.game().carId()) {
            EXPECT_EQ(host.game().car.location.Y, 2.0f);
        }
        // Mend it and finish the round: the frames in between counted no tick.
        host.game() = host::GameWorld();
        run("QLM_enabled 1");
        frames(1);
        turnCar(matchesRow0);
        frames(1);  // tick 11, which turns the phase flag true
        EXPECT_TRUE(drew("Orientation 1: 0.09")) << "11 ticks";
    }
}

TEST_F(FrameCheck, WithoutTheDifficultyTheCarIsHeldAndTicksCountButNothingEndsOrIsDrawn) {
    start();
    ASSERT_TRUE(host.console().removeVariable("QLM_difficulty"));
    turnCar(matchesRow0);
    host.game().car.location = {1, 2, 3};
    frames(10);
    EXPECT_EQ(host.game().car.location.Y, 2000.0f);
    EXPECT_EQ(host.game().car.velocity.Z, 0.0f);
    EXPECT_TRUE(host.canvas().calls().empty());
    EXPECT_EQ(value("QLM_best_times"), "1080,1080,1080,1080,1080,1080,1080,1080,1080,1080");
    replaceVariable("QLM_difficulty", "14");
    frames(1);  // tick 11 turns the phase flag true: the ten silent frames did not flip it
    EXPECT_EQ(value("QLM_best_times"), "11,1080,1080,1080,1080,1080,1080,1080,1080,1080,");
}

TEST_F(FrameCheck, WithoutTheBestTimesVariableANewBestIsKeptButNotSaved) {
    start();
    ASSERT_TRUE(host.console().removeVariable("QLM_best_times"));
    turnCar(matchesRow0);
    frames(1);
    EXPECT_TRUE(host.canvas().calls().empty()) << "the frame ends before drawing";
    EXPECT_EQ(timesRun("writeconfig"), 0);
    EXPECT_EQ(host.game().car.rotation.Roll, -1) << "no next round";
    replaceVariable("QLM_best_times", "");
    frames(1);  // phase flag false: no success, but drawn
    EXPECT_TRUE(drew("--Orientation 1: 0.00")) << "the new value stays in the table";
    frames(1);  // success at tick 3, not a new best over 1
    EXPECT_EQ(value("QLM_best_times"), "");
    EXPECT_TRUE(marksRow(2));
}

}  // namespace
