// A round's plans (its par estimate, the autopilot's plan) made off the frame and taken up at a
// fixed tick: what is taken up, and that runs print the same whatever the machine's load.
#include "freeplay_run.h"

#include "entropy_tap.h"
#include "round_plans.h"
#include "sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

using testing_support::Args;
using testing_support::scratchFolder;

// Keeps every core busy while it lives, so that a worker thread is late by chance, as on a
// loaded machine.
class CpuHog {
public:
    CpuHog() {
        const unsigned threads = 2 * std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < threads; ++i) {
            threads_.emplace_back([this] {
                unsigned long spins = 0;
                while (!stop_.load(std::memory_order_relaxed)) ++spins;
                sink_.fetch_add(spins, std::memory_order_relaxed);
            });
        }
    }
    ~CpuHog() {
        stop_ = true;
        for (std::thread& thread : threads_) thread.join();
    }
    CpuHog(const CpuHog&) = delete;
    CpuHog& operator=(const CpuHog&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::atomic<unsigned long> sink_{0};
    std::vector<std::thread> threads_;
};

// The pack's first round, as the autopilot sees it on the frame its arrow is first drawn.
struct FirstRound {
    sandbox::TurnStart car;
    sandbox::ArrowView arrow;
    Rotator start;
};

FirstRound firstPackRound() {
    sandbox::Sandbox box("");
    EXPECT_TRUE(box.loadPlugin(QUELMARA_PLUGIN_PATH));
    box.startTraining();
    box.runFrame();
    std::vector<Vector> projected;
    for (const host::CanvasCall& call : box.host().canvas().calls()) {
        if (call.kind == host::CanvasCall::Kind::Project) projected.push_back(call.world);
    }
    const std::optional<sandbox::ArrowView> arrow = sandbox::arrowFromProjections(projected);
    EXPECT_TRUE(arrow.has_value());
    const Rotator start = box.host().game().car.rotation;
    return FirstRound{sandbox::atRest(start), arrow.value_or(sandbox::ArrowView{}), start};
}

TEST(RoundPlans, ThePlanIsTakenUpAtItsTickForTheCarItWasMadeFor) {
    const FirstRound round = firstPackRound();
    const sandbox::Quat target = sandbox::targetOrientation(round.arrow);
    const sandbox::TurnStart foreseen = sandbox::afterFeedback(round.car, round.arrow, sandbox::planTakeUpTicks - 1);
    const std::optional<sandbox::TurnSolution> expected = sandbox::planTurn(foreseen, target);
    ASSERT_TRUE(expected.has_value());
    sandbox::TurnStart moved = foreseen;
    moved.rotation.Roll += 1;

    struct Case {
        const char* name;
        sandbox::TurnStart carAtTakeUp;
        bool planned;
    };
    const Case cases[] = {{"the car foreseen", foreseen, true}, {"a car turned by something else", moved, false}};
    sandbox::RoundPlans plans;
    // Twice: the second time the plan comes from the plans already made, and must be the same.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            plans.ask(sandbox::PlanQuestion{round.start, round.arrow, round.car, false, true});
            for (int tick = 1; tick < sandbox::planTakeUpTicks; ++tick) {
                const sandbox::RoundPlans::TakenUp early =
                    plans.tick(sandbox::afterFeedback(round.car, round.arrow, tick - 1));
                EXPECT_FALSE(early.plan.has_value()) << c.name << ": nothing before the take-up tick";
            }
            const sandbox::RoundPlans::TakenUp taken = plans.tick(c.carAtTakeUp);
            ASSERT_TRUE(taken.plan.has_value()) << c.name;
            EXPECT_FALSE(taken.estimateTaken) << c.name << ": no estimate was asked for";
            if (c.planned) {
                ASSERT_TRUE(taken.plan->has_value()) << c.name << ", pass " << pass;
                EXPECT_EQ((*taken.plan)->plan, expected->plan) << c.name;
                EXPECT_EQ((*taken.plan)->ticks, expected->ticks) << c.name;
            } else {
                EXPECT_FALSE(taken.plan->has_value()) << c.name << ": feedback steering finishes the round";
            }
            EXPECT_FALSE(plans.tick(c.carAtTakeUp).plan.has_value()) << c.name << ": taken up once";
        }
    }
}

TEST(RoundPlans, TheEstimateIsTheSearchsAndADroppedRoundTakesUpNothing) {
    const FirstRound round = firstPackRound();
    const std::optional<sandbox::ParInfo> expected =
        sandbox::estimatePar(round.start, sandbox::targetOrientation(round.arrow));
    ASSERT_TRUE(expected.has_value());

    sandbox::RoundPlans plans;
    plans.ask(sandbox::PlanQuestion{round.start, round.arrow, round.car, true, false});
    sandbox::RoundPlans::TakenUp taken;
    for (int tick = 1; tick <= sandbox::planTakeUpTicks; ++tick) {
        taken = plans.tick(round.car);
        EXPECT_EQ(taken.estimateTaken, tick == sandbox::planTakeUpTicks) << "tick " << tick;
    }
    ASSERT_TRUE(taken.estimate.has_value());
    EXPECT_EQ(taken.estimate->ticks, expected->ticks);
    EXPECT_EQ(taken.estimate->lowerBoundTicks, expected->lowerBoundTicks);
    EXPECT_FALSE(taken.plan.has_value()) << "no plan was asked for";
    EXPECT_FALSE(plans.estimateNow().has_value()) << "already taken up";

    // A round that ends early waits for its estimate.
    plans.ask(sandbox::PlanQuestion{round.start, round.arrow, round.car, true, false});
    const auto early = plans.estimateNow();
    ASSERT_TRUE(early.has_value());
    ASSERT_TRUE(early->has_value());
    EXPECT_EQ((*early)->ticks, expected->ticks);

    // A round set up again before its take-up tick takes up nothing.
    plans.ask(sandbox::PlanQuestion{round.start, round.arrow, round.car, true, true});
    plans.drop();
    for (int tick = 1; tick <= 2 * sandbox::planTakeUpTicks; ++tick) {
        const sandbox::RoundPlans::TakenUp none = plans.tick(round.car);
        EXPECT_FALSE(none.estimateTaken || none.plan.has_value()) << "tick " << tick;
    }
    EXPECT_FALSE(plans.estimateNow().has_value());
}

// Plays `rounds` rounds of Endless Random with the autopilot from fixed draws: each round's line,
// and the tick of its round on which its par was first known.
struct RandomRounds {
    std::vector<std::string> lines;
    std::set<int> parKnownFromTick;
};

RandomRounds playRandomRounds(int rounds) {
    std::mt19937 draws(24);
    std::vector<std::uint8_t> bytes(std::size_t{64} * 1024);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(draws());
    sandbox::entropy::feed(std::move(bytes));
    RandomRounds played;
    {
        sandbox::Sandbox box("");
        EXPECT_TRUE(box.loadPlugin(QUELMARA_PLUGIN_PATH));
        box.onRoundEnd = [&played](const sandbox::RoundReport& report) {
            played.lines.push_back(sandbox::describe(report));
        };
        box.runLine("QLM_enabled 1; QLM_training_mode 1");
        box.runLine("quelmara");
        box.setAutopilot(true);
        bool known = false;
        for (int frame = 0; frame < rounds * 600 && box.roundsEnded() < rounds; ++frame) {
            const int before = box.roundsEnded();
            box.runFrame();
            if (box.roundsEnded() != before) known = false;
            if (!known && box.currentPar()) {
                known = true;
                played.parKnownFromTick.insert(box.roundTicks());
            }
        }
    }
    sandbox::entropy::stopFeeding();
    return played;
}

TEST(RoundPlans, RandomRoundsUnderLoadPlayTheSameAndShowTheirParOnAFixedTick) {
    if (!sandbox::entropy::tapped()) GTEST_SKIP() << "this build cannot feed the plugin's random draws";
    constexpr int rounds = 20;
    const RandomRounds quiet = playRandomRounds(rounds);
    RandomRounds loaded;
    {
        const CpuHog hog;
        loaded = playRandomRounds(rounds);
    }
    ASSERT_EQ(quiet.lines.size(), static_cast<std::size_t>(rounds));
    EXPECT_EQ(quiet.lines, loaded.lines);
    for (const std::string& line : quiet.lines) EXPECT_NE(line.find(", par ~"), std::string::npos) << line;
    // Never on a round's first frame, and always on the same tick of it, whatever the load.
    ASSERT_EQ(quiet.parKnownFromTick.size(), 1u);
    EXPECT_EQ(loaded.parKnownFromTick, quiet.parKnownFromTick);
    EXPECT_GT(*quiet.parKnownFromTick.begin(), 1);
}

TEST(RoundPlans, TwoRunsOfTwentyAutopilotRoundsUnderLoadPrintTheSameText) {
    const std::filesystem::path folder = scratchFolder();
    // Each run from a first start: best times saved by one would change the other's lines.
    auto run = [&folder](const char* name) {
        return testing_support::run({.command = Args(testing_support::freeplayPath, "--headless", "--autopilot",
                                                     "--rounds", 20, "--no-history", "--config", folder / name),
                                     .input = "/dev/null"});
    };
    const CpuHog hog;
    const testing_support::FreeplayResult first = run("first.cfg");
    const testing_support::FreeplayResult second = run("second.cfg");
    ASSERT_EQ(first.exitCode, 0) << first.all();
    ASSERT_EQ(second.exitCode, 0) << second.all();
    EXPECT_EQ(first.starting("Round ").size(), 20u) << first.all();
    EXPECT_EQ(first.starting("Round "), second.starting("Round ")) << first.all() << second.all();
    EXPECT_EQ(first.lines.size(), second.lines.size()) << first.all() << second.all();
}

}  // namespace
