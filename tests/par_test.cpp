// Par: the stored data against its generator, and the stored inputs played through the plugin.
#include "freeplay_run.h"

#include "par.h"
#include "sandbox.h"

#include <fmt/format.h>

#include <sstream>

namespace {

using testing_support::freeplayPath;
using testing_support::runCommand;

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

TEST(Par, EveryRowsBoundIsBelowItsParAndBothStandInTheParLines) {
    const auto run = runCommand(std::string(freeplayPath) + " --par");
    ASSERT_EQ(run.exitCode, 0) << run.all();
    ASSERT_EQ(run.lines.size(), 10u) << run.all();
    for (int row = 0; row < 10; ++row) {
        const sandbox::ParInfo par = sandbox::packParInfo(row);
        ASSERT_TRUE(par.lowerBoundTicks.has_value());
        EXPECT_LT(*par.lowerBoundTicks, par.ticks) << "pack round " << row + 1;
        EXPECT_EQ(run.lines[static_cast<std::size_t>(row)],
                  fmt::format("pack round {}: par {} ticks ({} s), at least {} ticks ({} s)", row + 1, par.ticks,
                              sandbox::secondsText(par.ticks / 120.0f), *par.lowerBoundTicks,
                              sandbox::secondsText(*par.lowerBoundTicks / 120.0f)));
    }
}

TEST(Par, ThePluginEndsEveryPackRoundOnItsParTick) {
    const auto run = runCommand(std::string(freeplayPath) + " --headless --play-par 10 < /dev/null");
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const std::vector<std::string> rounds = run.starting("Round ");
    ASSERT_EQ(rounds.size(), 10u) << run.all();
    for (int row = 0; row < 10; ++row) {
        const std::string seconds =
            sandbox::secondsText(sandbox::packPars()[static_cast<std::size_t>(row)].ticks / 120.0f);
        EXPECT_EQ(rounds[static_cast<std::size_t>(row)],
                  fmt::format("Round {}: pack round {}, {} s, new best, par {} s", row + 1, row + 1, seconds, seconds));
    }
}

TEST(Par, PlayParRefusesRoundsOutsideThePack) {
    for (const char* bad : {"0", "11", "-3", "two", "5x"}) {
        const auto run = runCommand(std::string(freeplayPath) + " --headless --play-par " + bad + " < /dev/null");
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_EQ(run.lines, std::vector<std::string>{fmt::format(
                                 "freeplay: --play-par takes a pack round from 1 to 10, not \"{}\"", bad)})
            << run.all();
    }
    const auto windowed = runCommand(std::string(freeplayPath) + " --play-par 3 < /dev/null");
    EXPECT_EQ(windowed.exitCode, 2);
    EXPECT_TRUE(windowed.has("freeplay: --play-par needs --headless and goes without --autopilot")) << windowed.all();
}

}  // namespace

namespace {

// Plays `rounds` rounds with the autopilot in the sandbox, the real plugin loaded.
std::vector<sandbox::RoundReport> autopilotRounds(const char* mode, int rounds) {
    sandbox::Sandbox box("");
    EXPECT_TRUE(box.loadPlugin(QUELMARA_PLUGIN_PATH));
    std::vector<sandbox::RoundReport> reports;
    box.onRoundEnd = [&reports](const sandbox::RoundReport& report) { reports.push_back(report); };
    box.runLine(std::string("QLM_enabled 1; QLM_training_mode ") + mode);
    box.runLine("quelmara");
    box.setAutopilot(true);
    for (int frame = 0; frame < rounds * 600 && box.roundsEnded() < rounds; ++frame) box.runFrame();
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

}  // namespace
