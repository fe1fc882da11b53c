// Faults: things vanishing under the plugin, many reloads, and bad input of any size.
#include "training_host.h"

#include <random>

namespace {

using testing_support::matchesRow0;

class Faults : public testing_support::TrainingHost {};

TEST_F(Faults, AThousandUnloadsAndLoadsWithFramesBetween) {
    for (int cycle = 0; cycle < 1000; ++cycle) {
        start();
        turnCar(cycle % 3 == 0 ? matchesRow0 : Rotator{0, 0, 0});
        frames(3);
        reload();
    }
    // Still the plugin it was: the first round of a fresh load ends at once.
    start();
    turnCar(matchesRow0);
    frames(1);
    EXPECT_EQ(value("QLM_best_times"), "1,1080,1080,1080,1080,1080,1080,1080,1080,1080,");
    EXPECT_EQ(host.drawableCount(), 1u);
}

TEST_F(Faults, ThingsThatVanishBetweenAnyTwoFramesNeverBreakAFrame) {
    struct Variable {
        const char* name;
        host::VariableDefinition definition;
    };
    std::vector<Variable> variables;
    for (const char* name : {"QLM_difficulty", "QLM_best_times", "sv_soccar_gravity", "QLM_enabled"}) {
        variables.push_back({name, host.console().variable(name)->definition});
    }
    std::mt19937 draws(7);
    int drawnFrames = 0;
    start();
    // Each thing vanishes now and then and comes back a few frames later; in between the player
    // turns the car, and the training is started and stopped.
    auto flip = [&draws](bool present) { return present ? draws() % 60 != 0 : draws() % 4 == 0; };
    for (int frame = 0; frame < 20000; ++frame) {
        host::GameWorld& game = host.game();
        game.setCarPresent(flip(game.carId() != pluginsdk::noObject));
        game.setBallPresent(flip(game.ballId() != pluginsdk::noObject));
        game.setGameStatePresent(flip(game.gameStateId() != pluginsdk::noObject));
        game.freeplay = flip(game.freeplay);
        for (const Variable& v : variables) {
            const bool present = host.console().variable(v.name) != nullptr;
            if (present && !flip(true)) {
                EXPECT_TRUE(host.console().removeVariable(v.name));
            }
            if (!present && flip(false)) host.console().registerVariable(host::hostOwner, v.definition);
        }
        if (host.console().variable("QLM_enabled") && draws() % 200 == 0) run("QLM_enabled 1");
        switch (draws() % 50) {
            case 0:
                run("quelmara");
                break;
            case 1:
                run("QLM_disable");
                break;
            default:
                turnCar(draws() % 2 ? matchesRow0 : Rotator{0, 0, 0});
                break;
        }
        host.runFrame();
        drawnFrames += host.canvas().calls().empty() ? 0 : 1;
    }
    EXPECT_GT(drawnFrames, 1000) << "the training really ran between the faults";
    // Everything back: the training runs as before.
    host.game() = host::GameWorld();
    for (const Variable& v : variables) {
        if (!host.console().variable(v.name)) host.console().registerVariable(host::hostOwner, v.definition);
    }
    run("QLM_enabled 1; quelmara");
    frames(2);
    EXPECT_TRUE(marksRow(1));
    EXPECT_EQ(host.game().car.location.Y, 2000.0f);
}

TEST_F(Faults, AMegabyteConsoleLineIsRefusedWithAClearLine) {
    const std::string huge = "QLM_best_times " + std::string(std::size_t{1024} * 1024, '7');
    run(huge);
    EXPECT_EQ(logLines().back(), "Console line of 1048591 bytes refused: a line may hold at most 65536 bytes");
    EXPECT_EQ(value("QLM_best_times"), "1080,1080,1080,1080,1080,1080,1080,1080,1080,1080");
}

}  // namespace
