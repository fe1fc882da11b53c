// Setting up a round: guards, best times read once, new orientation or replay, placement,
// gravity, timing of the round that ended, and the one per-frame callback.
#include "training_host.h"

#include <cmath>
#include <set>

namespace {

using testing_support::matchesRow0;

class RoundSetup : public testing_support::TrainingHost {
protected:
    void expectRotation(Rotator expected) {
        const Rotator r = host.game().car.rotation;
        EXPECT_EQ(r.Pitch, expected.Pitch);
        EXPECT_EQ(r.Yaw, expected.Yaw);
        EXPECT_EQ(r.Roll, expected.Roll);
    }
};

void expectVector(const Vector& actual, const Vector& expected) {
    EXPECT_EQ(actual.X, expected.X);
    EXPECT_EQ(actual.Y, expected.Y);
    EXPECT_EQ(actual.Z, expected.Z);
}

TEST_F(RoundSetup, StartPlacesCarAndBallAndTurnsGravityAlmostOff) {
    host.game().car.velocity = {5, 6, 7};
    host.game().car.angularVelocity = {1, 2, 3};
    start();
    const host::CarState& car = host.game().car;
    expectVector(car.location, {0, 2000, 1000});
    expectVector(car.velocity, {0, 0, 0});
    expectVector(car.angularVelocity, {0, 0, 0});
    expectRotation({0, -16384, -16384});
    EXPECT_EQ(car.doubleJumped, 1u);
    expectVector(host.game().ball.location, {-2000, -200, 1200});
    expectVector(host.game().ball.velocity, {900, 400, -300});
    EXPECT_EQ(value("sv_soccar_gravity"), "-0.0000001");
    EXPECT_EQ(host.drawableCount(), 1u);

    frames(1);
    EXPECT_TRUE(marksRow(1));
    // The arrow points along row 0's target: nose toward -Y, lifted by 5072 units.
    const Vector nose = arrowNose();
    EXPECT_NEAR(nose.X, 0.0f, 1e-3f);
    EXPECT_NEAR(nose.Y, -std::cos(5072 * 3.14159265f / 32768), 1e-3f);
    EXPECT_NEAR(nose.Z, std::sin(5072 * 3.14159265f / 32768), 1e-3f);
}

TEST_F(RoundSetup, AFailingGuardChangesNothing) {
    struct Case {
        const char* name;
        void (*breakIt)(host::Host&);
        void (*mendIt)(host::Host&);
    };
    const Case cases[] = {
        {"outside freeplay", [](host::Host& h) { h.game().freeplay = false; },
         [](host::Host& h) { h.game().freeplay = true; }},
        {"without a game state", [](host::Host& h) { h.game().setGameStatePresent(false); },
         [](host::Host& h) { h.game().setGameStatePresent(true); }},
        {"disabled", [](host::Host& h) { h.executeCommand("QLM_enabled 0"); },
         [](host::Host& h) { h.executeCommand("QLM_enabled 1"); }},
        {"without a car", [](host::Host& h) { h.game().setCarPresent(false); },
         [](host::Host& h) { h.game().setCarPresent(true); }},
        {"without a ball", [](host::Host& h) { h.game().setBallPresent(false); },
         [](host::Host& h) { h.game().setBallPresent(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reload();
        host.game() = host::GameWorld();
        host.executeCommand("QLM_enabled 1");
        c.breakIt(host);
        host.executeCommand("quelmara");
        EXPECT_EQ(host.drawableCount(), 0u);
        EXPECT_EQ(host.console().variable("sv_soccar_gravity")->value, "-650");
        EXPECT_EQ(host.game().car.doubleJumped, 0u);
        if (host.game().carId()) expectVector(host.game().car.location, host::CarState{}.location);
        if (host.game().ballId()) expectVector(host.game().ball.location, host::BallState{}.location);
        c.mendIt(host);
        host.executeCommand("quelmara");
        EXPECT_EQ(host.drawableCount(), 1u) << "a later start sets the round up";
    }
}

TEST_F(RoundSetup, AFailedSetupLeavesTheRoundsTicksCounting) {
    start();
    turnCar({0, 0, 0});
    frames(100);
    host.game().setBallPresent(false);
    run("quelmara");  // stops at the ball
    host.game().setBallPresent(true);
    frames(2);
    turnCar(matchesRow0);
    frames(1);  // tick 103, which turns the phase flag true
    // 103 ticks, not 1; and the failed start's own changes stand: the pack begins again at row 0.
    EXPECT_TRUE(drew("--Orientation 1: 0.85"));
}

TEST_F(RoundSetup, BestTimesAreReadOnceFromTheirVariable) {
    struct Case {
        const char* stored;
        std::vector<std::string> rows;  // the first four rows of the table
    };
    const Case cases[] = {
        {"900,840", {"7.50", "7.00", "9.00", "9.00"}},
        {"", {"9.00", "9.00", "9.00", "9.00"}},
        {"1080,,700", {"9.00", "5.83", "9.00", "9.00"}},
        {"abc,99999999999,-5,,7", {"9.00", "9.00", "-0.04", "0.05"}},
        {"-120,599,1200,1e3", {"-1.00", "4.99", "10.00", "0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        reload();
        host.executeCommand(std::string("QLM_best_times \"") + c.stored + "\"");
        host.executeCommand("QLM_enabled 1; quelmara");
        EXPECT_EQ(host.drawableCount(), 1u);
        host.runFrame();
        std::vector<std::string> rows;
        for (const host::DrawnText& t : host.canvas().texts()) {
            const std::size_t colon = t.text.find("Orientation ");
            if (colon != std::string::npos && rows.size() < 4) rows.push_back(t.text.substr(t.text.find(": ") + 2));
        }
        EXPECT_EQ(rows, c.rows);
    }

    // Later changes of the variable are not read back until the next load.
    run("QLM_best_times 100,100,100");
    start();
    frames(1);
    EXPECT_TRUE(drew("--Orientation 1: -1.00"));
}

TEST_F(RoundSetup, WithoutTheBestTimesVariableNoRoundIsSetUpUntilItComesBack) {
    ASSERT_TRUE(host.console().removeVariable("QLM_best_times"));
    start();
    EXPECT_EQ(host.drawableCount(), 0u);
    EXPECT_EQ(value("sv_soccar_gravity"), "-650");
    host.console().registerVariable(host::hostOwner,
                                    {"QLM_best_times", "500,1080", "", false, false, 0, false, 0, true});
    run("quelmara");
    EXPECT_EQ(host.drawableCount(), 1u);
    frames(1);
    EXPECT_TRUE(drew("--Orientation 1: 4.16"));
}

TEST_F(RoundSetup, ARoundThatReachesTheLimitIsReplayedAndOneTickLessIsNot) {
    // The phase flag flips every frame, so an even tick count needs one frame before the start.
    start();
    frames(1);
    run("quelmara");
    finishRow0After(600);
    expectRotation({0, -16384, -16384});
    frames(1);
    EXPECT_TRUE(marksRow(1)) << "the pack does not move on while a round is replayed";
    EXPECT_TRUE(drew("Replaying round, your time was 5.00s"));

    run("quelmara");
    finishRow0After(599);
    expectRotation({9850, -2798, 29250});
    frames(1);
    EXPECT_TRUE(marksRow(2));
    EXPECT_FALSE(drew("Replaying round, your time was 4.99s"));
    for (const std::string& t : texts()) EXPECT_EQ(t.find("Replaying"), std::string::npos) << t;
}

TEST_F(RoundSetup, ALockedTrainingReplaysEveryRoundUntilTheNextStart) {
    run("QLM_lock_training 1");
    start();
    for (int round = 0; round < 3; ++round) {
        // Quick rounds, each ending on a frame that turns the phase flag true: the first frame
        // after the load does, and after a success every second one.
        finishRow0After(round == 0 ? 1 : 2 * round);
        expectRotation({0, -16384, -16384});
    }
    frames(1);
    EXPECT_TRUE(marksRow(1));
    for (const std::string& t : texts())
        EXPECT_EQ(t.find("Replaying"), std::string::npos) << "quick rounds show no notice";
    run("QLM_lock_training 0");
    turnCar(matchesRow0);
    frames(2);
    expectRotation({9850, -2798, 29250});
}

TEST_F(RoundSetup, FixedTargetModesAndUnknownModes) {
    struct Case {
        const char* mode;
        float wheelsZ;  // where the target's wheels point
    };
    for (const Case& c : {Case{"2", -1.0f}, Case{"3", 1.0f}, Case{"7", 1.0f}, Case{"-1", 1.0f}}) {
        SCOPED_TRACE(c.mode);
        run(std::string("QLM_training_mode ") + c.mode);
        start();
        frames(1);
        const Vector nose = arrowNose();
        EXPECT_NEAR(nose.X, 0.0f, 1e-3f);
        EXPECT_NEAR(nose.Y, -1.0f, 1e-3f);
        EXPECT_NEAR(nose.Z, 0.0f, 1e-3f);
        EXPECT_NEAR(arrowWheels().Z, c.wheelsZ, 1e-3f);
        const Rotator startRotation = host.game().car.rotation;
        EXPECT_LE(std::abs(startRotation.Pitch), 16383);
    }
}

TEST_F(RoundSetup, RandomOrientationsStayInTheirRanges) {
    run("QLM_training_mode 1");
    run("QLM_enabled 1");
    const float maxPitchSine = std::sin(16383.5f * 3.14159265f / 32768);
    std::set<std::int32_t> startYaws;
    for (int round = 0; round < 300; ++round) {
        run("quelmara");
        const Rotator s = host.game().car.rotation;
        ASSERT_LE(std::abs(s.Pitch), 16383);
        ASSERT_LE(std::abs(s.Yaw), 32767);
        ASSERT_LE(std::abs(s.Roll), 32767);
        startYaws.insert(s.Yaw);
        frames(1);
        const Vector nose = arrowNose();
        ASSERT_LE(nose.Z, maxPitchSine + 1e-4f);
        ASSERT_GE(nose.Z, -maxPitchSine - 1e-4f);
        ASSERT_LE(nose.Y, 1e-4f) << "a target yaw of 0 or below keeps the nose on the -Y side";
    }
    EXPECT_GT(startYaws.size(), 290u) << "draws are fresh each round";
}

TEST_F(RoundSetup, ThePerFrameCallbackIsRegisteredOnceHoweverManyRounds) {
    start();
    for (int round = 0; round < 10; ++round) {
        turnCar({0, 0, 0});
        frames(3);
        // Match whatever the arrow shows by taking the start rotation the next round gives.
        run("quelmara");
    }
    run("QLM_training_mode 1; quelmara");
    EXPECT_EQ(host.drawableCount(), 1u);
    const std::uint64_t before = host.frameCount();
    frames(5);
    EXPECT_EQ(host.frameCount(), before + 5);
}

}  // namespace
