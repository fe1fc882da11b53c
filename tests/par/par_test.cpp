// Par: the stored data against its generator, and the stored inputs played through the plugin.
// freeplay's --par and --play-par are tested with its command line (tests/app/par_options_test.cpp).
#include "par.h"
#include "background_job.h"
#include "entropy_tap.h"
#include "sandbox.h"
#include "seconds_text.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> dataRows(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() != '#') rows.push_back(line + "\n");
    }
    return rows;
}

TEST(Par, TheStoredDataIsWhatTheSearchFinds) {
    const std::vector<std::string> stored = dataRows(sandbox::storedParData());
    ASSERT_EQ(stored.size(), 10u);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(sandbox::computeParLine(row), stored[static_cast<std::size_t>(row)]) << "pack round " << row + 1;
    }
}

}  // namespace

namespace {

// Plays `rounds` rounds with the autopilot in the sandbox, the real plugin loaded.
// The autopilot's first rounds in a mode; the plugin's random draws come from `fed` while it lasts.
std::vector<sandbox::RoundReport> autopilotRounds(const char* mode, int rounds, std::vector<std::uint8_t> fed = {},
                                                  sandbox::PlanTiming timing = sandbox::PlanTiming::AtTakeUpTick) {
    sandbox::Sandbox box("");
    box.setPlanTiming(timing);
    sandbox::entropy::feed(std::move(fed));
    EXPECT_TRUE(box.loadPlugin(QUELMARA_PLUGIN_PATH));
    std::vector<sandbox::RoundReport> reports;
    box.onRoundEnd = [&reports](const sandbox::RoundReport& report) { reports.push_back(report); };
    box.runLine(std::string("QLM_enabled 1; QLM_training_mode ") + mode);
    box.runLine("quelmara");
    box.setAutopilot(true);
    for (int frame = 0; frame < rounds * 600 && box.roundsEnded() < rounds; ++frame) box.runFrame();
    sandbox::entropy::stopFeeding();
    return reports;
}

TEST(Par, TheAutopilotIsNeverFasterThanTheStoredPar) {
    const std::vector<sandbox::RoundReport> reports = autopilotRounds("0", 10);
    ASSERT_EQ(reports.size(), 10u);
    for (const sandbox::RoundReport& report : reports) {
        ASSERT_TRUE(report.par.has_value());
        EXPECT_FALSE(report.par->estimate);
        EXPECT_EQ(report.par->ticks, sandbox::packPars()[static_cast<std::size_t>(report.packRound - 1)].ticks);
        EXPECT_GE(report.ticks, report.par->ticks) << sandbox::describe(report);
    }
}

// The round lines' par is the default difficulty's (the stored table, or an estimate at its margin):
// a round played at another difficulty says so.
TEST(Par, ARoundLineSaysWhenItsParIsNotAtTheRoundsDifficulty) {
    for (const int difficulty : {14, 25}) {
        sandbox::Sandbox box("");
        ASSERT_TRUE(box.loadPlugin(QUELMARA_PLUGIN_PATH));
        std::vector<std::string> lines;
        box.onRoundEnd = [&lines](const sandbox::RoundReport& report) { lines.push_back(sandbox::describe(report)); };
        box.runLine(fmt::format("QLM_enabled 1; QLM_training_mode 0; QLM_difficulty {}", difficulty));
        box.runLine("quelmara");
        box.setAutopilot(true);
        for (int frame = 0; frame < 600 && box.roundsEnded() < 1; ++frame) box.runFrame();
        ASSERT_EQ(lines.size(), 1u) << difficulty;
        const std::string par = ", par " + tickSecondsText(sandbox::packPars()[0].ticks) + " s";
        EXPECT_EQ(lines[0].ends_with(par + " at difficulty 14"), difficulty != 14) << lines[0];
        EXPECT_TRUE(lines[0].ends_with(par) || lines[0].ends_with(par + " at difficulty 14")) << lines[0];
    }
}

TEST(Par, ARandomRoundGetsAnEstimateThatNoInputsCanBeat) {
    for (const char* mode : {"1", "2"}) {
        const std::vector<sandbox::RoundReport> reports = autopilotRounds(mode, 3);
        ASSERT_EQ(reports.size(), 3u) << "mode " << mode;
        for (const sandbox::RoundReport& report : reports) {
            ASSERT_TRUE(report.par.has_value()) << "mode " << mode;
            EXPECT_TRUE(report.par->estimate);
            ASSERT_TRUE(report.par->lowerBoundTicks.has_value());
            EXPECT_LE(*report.par->lowerBoundTicks, report.par->ticks);
            EXPECT_LE(*report.par->lowerBoundTicks, report.ticks) << "the bound holds for the autopilot too";
            EXPECT_NE(sandbox::describe(report).find(", par ~"), std::string::npos) << sandbox::describe(report);
        }
    }
}

TEST(Par, ARoundTheQuickSearchCannotPlanStillGetsAnEstimate) {
    // A recorded random round that the autopilot won in 98 ticks, where the quick search's plans
    // all miss: feedback steering gives the estimate.
    const Rotator start{-14549, 15986, 27220}, target{15106, -14581, 3835};
    const std::optional<sandbox::ParInfo> par = sandbox::estimatePar(start, sandbox::fromRotator(target));
    ASSERT_TRUE(par.has_value());
    EXPECT_TRUE(par->estimate);
    ASSERT_TRUE(par->lowerBoundTicks.has_value());
    EXPECT_LE(*par->lowerBoundTicks, par->ticks);
    EXPECT_LE(par->ticks, 240) << "within the time a round is given";
}

TEST(Par, ARandomRoundWonOnItsFirstCheckGetsAnEstimateHeadlessAndGoesWithoutInTheWindow) {
    if (!sandbox::entropy::tapped()) GTEST_SKIP() << "this build cannot feed the plugin's random draws";
    // The draws of a recorded round whose start, near pitch 90, already lies within the margin of
    // its target: the plugin ends it on its first check, before its arrow was ever drawn as current.
    const std::vector<std::uint8_t> wonAtStart = {
        0xFF, 0x24, 0x77, 0x93, 0x9A, 0x74, 0xC6, 0xFB, 0x63, 0x23, 0x4F, 0x14, 0xAA, 0xF5, 0x73, 0xE9,
        0x0C, 0x80, 0x5A, 0x6D, 0xE8, 0xE6, 0x21, 0xAE, 0xB3, 0x9B, 0xAB, 0x01, 0x96, 0x96, 0xFC, 0xEE,
        0x79, 0x02, 0x8D, 0x41, 0x03, 0x53, 0xBD, 0xEA, 0xB6, 0xFB, 0xA0, 0x3A, 0xBF, 0x4A, 0xB8, 0xD4};
    const std::vector<sandbox::RoundReport> headless = autopilotRounds("1", 1, wonAtStart);
    ASSERT_EQ(headless.size(), 1u);
    ASSERT_EQ(headless[0].ticks, 1) << "the recorded round ended on its first tick";
    ASSERT_TRUE(headless[0].par.has_value());
    EXPECT_TRUE(headless[0].par->estimate);
    ASSERT_TRUE(headless[0].par->lowerBoundTicks.has_value());
    EXPECT_LE(*headless[0].par->lowerBoundTicks, headless[0].ticks);
    EXPECT_NE(sandbox::describe(headless[0]).find(", par ~"), std::string::npos) << sandbox::describe(headless[0]);

    // The window makes no estimate on its frame: the round goes without, as a late one does.
    const std::vector<sandbox::RoundReport> window =
        autopilotRounds("1", 1, wonAtStart, sandbox::PlanTiming::WhenReady);
    ASSERT_EQ(window.size(), 1u);
    ASSERT_EQ(window[0].ticks, 1);
    EXPECT_FALSE(window[0].par.has_value()) << sandbox::describe(window[0]);
}

#if QUELMARA_THREADS
TEST(Par, AnEstimateWhoseJobIsGivenUpEndsWithTheSeedsItPlayed) {
    // From a recorded random round's start to a level car: the quick search takes 58 ticks where
    // feedback steering, its first seed, takes 74.
    const Rotator start{-14549, 15986, 27220};
    const sandbox::Quat target = sandbox::fromRotator(Rotator{0, 0, 0});
    const std::optional<sandbox::ParInfo> searched = sandbox::estimatePar(start, target);
    ASSERT_TRUE(searched.has_value());
    std::optional<sandbox::ParInfo> givenUp;
    {
        sandbox::BackgroundJob job;
        std::atomic<bool> running{false};
        job.start([&] {
            running = true;
            while (!sandbox::BackgroundJob::givenUp()) std::this_thread::yield();
            givenUp = sandbox::estimatePar(start, target);
        });
        while (!running) std::this_thread::yield();
    }  // the owner goes: the estimate is made given up
    ASSERT_TRUE(givenUp.has_value()) << "feedback steering's seed still reaches the target";
    EXPECT_GT(givenUp->ticks, searched->ticks) << "no candidate was tried after the seeds";
}
#endif

}  // namespace

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The inputs of an estimate's own run, to its tick.
std::vector<sandbox::AirInput> estimateInputs(const sandbox::ParInfo& par) {
    if (!par.plan) return par.inputs;
    std::vector<sandbox::AirInput> inputs;
    inputs.reserve(static_cast<std::size_t>(par.ticks));
    for (int index = 0; index < par.ticks; ++index) inputs.push_back(sandbox::inputAt(*par.plan, index));
    return inputs;
}

// Plays the first round of random mode by the autopilot and the second by `inputs`, the plugin's
// draws from `fed`: the second round's report, if it ended.
std::optional<sandbox::RoundReport> secondRoundBy(const std::vector<std::uint8_t>& fed,
                                                  const std::vector<sandbox::AirInput>& inputs) {
    sandbox::Sandbox box("");
    sandbox::entropy::feed(fed);
    EXPECT_TRUE(box.loadPlugin(QUELMARA_PLUGIN_PATH));
    std::vector<sandbox::RoundReport> reports;
    box.onRoundEnd = [&reports](const sandbox::RoundReport& report) { reports.push_back(report); };
    box.runLine("QLM_enabled 1; QLM_training_mode 1");
    box.runLine("quelmara");
    box.setAutopilot(true);
    for (int frame = 0; frame < 600 && box.roundsEnded() < 1; ++frame) box.runFrame();
    box.setAutopilot(false);
    box.feedInputs(inputs);
    for (int frame = 0; frame < 600 && box.roundsEnded() < 2; ++frame) box.runFrame();
    sandbox::entropy::stopFeeding();
    if (reports.size() != 2) return std::nullopt;
    return reports[1];
}

// Random rounds on which the quick search alone once estimated far more than the autopilot then
// took. Each draw is played twice, so that its second round is checked on even ticks, as the
// estimate is: its estimate can be no worse than the autopilot's run, and the estimate's own inputs
// end the round through the plugin on the estimate's tick.
TEST(Par, ARandomRoundsEstimateIsNoWorseThanTheAutopilotsRun) {
    if (!sandbox::entropy::tapped()) GTEST_SKIP() << "this build cannot feed the plugin's random draws";
    const char* const draws[] = {
        "AD772F9F023D4252E5911B4AEF71299EA362D67F87B3819AA088C237FD7EEE9049C80E558D3D33E928B2B51699F9EBF3",
        "1D3029CE50AFEDC77ECE95C3C112FE0583577DF78F6321C196AF579DD1523F022DF9BBEB307226497801B913DD0721EA",
        "B8A2F4E54050C51861B8DB97A9FB68922A49724C30718CA0601B4681667948F092A2951C0393DC3C5099F5A87902FF6C",
        "76B1E67DAF02E2C23CB5F226429DD5EB4D100357E30A1FCB5FD884925E9D0064ABFE615BCA77CA78C58D6A74EF7B9E28",
    };
    for (const char* draw : draws) {
        std::vector<std::uint8_t> twice = bytesOf(draw);
        twice.insert(twice.end(), twice.begin(), twice.end());
        const std::vector<sandbox::RoundReport> reports = autopilotRounds("1", 2, twice);
        ASSERT_EQ(reports.size(), 2u) << draw;
        const sandbox::RoundReport& second = reports[1];
        ASSERT_TRUE(second.par.has_value()) << draw;
        EXPECT_LE(second.par->ticks, second.ticks) << draw << ": " << sandbox::describe(second);
        const std::optional<sandbox::RoundReport> byEstimate = secondRoundBy(twice, estimateInputs(*second.par));
        ASSERT_TRUE(byEstimate.has_value()) << draw << ": the estimate's run did not end the round";
        EXPECT_EQ(byEstimate->ticks, second.par->ticks) << draw << ": " << sandbox::describe(second);
    }
}

}  // namespace
