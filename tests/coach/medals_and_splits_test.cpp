// Medals and splits as a player meets them: the autopilot's rounds through the real freeplay,
// recorded, earn gold or better on every pack row with a line after each, which --stats then shows;
// --coach lists a round's splits against par and the row's best; par's own runs pass their splits
// in order and reach the margin by the tick the check accepts them.
#include "freeplay_run.h"

#include "medals.h"
#include "par.h"
#include "round_run.h"
#include "splits.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using testing_support::Args;
using testing_support::FreeplayResult;

struct Files {
    std::filesystem::path folder = testing_support::scratchFolder();
    Args args() const { return testing_support::historyAndConfig(folder / "h.sqlite", folder / "c.cfg"); }
    FreeplayResult freeplay(const Args& more) const {
        return testing_support::run(
            {.command = Args(testing_support::freeplayPath, more, args()), .input = "/dev/null"});
    }
};

bool goldOrBetter(const std::string& medal) { return medal == "gold" || medal == "author"; }

TEST(Medals, TheAutopilotEarnsGoldOnEveryRowSaidOnceAfterItsRoundAndShownByStats) {
    const Files files;
    const FreeplayResult first = files.freeplay(Args("--headless", "--autopilot", "--rounds", 10));
    ASSERT_EQ(first.exitCode, 0) << first.all();
    for (int row = 1; row <= 10; ++row) {
        SCOPED_TRACE(fmt::format("pack round {}", row));
        // The medal's line comes right after its round's.
        const auto round = std::find_if(first.lines.begin(), first.lines.end(), [row](const std::string& line) {
            return line.rfind(fmt::format("Round {}: pack round {},", row, row), 0) == 0;
        });
        ASSERT_NE(round, first.lines.end()) << first.all();
        ASSERT_NE(round + 1, first.lines.end()) << first.all();
        char medal[16] = {};
        int onRow = 0;
        ASSERT_EQ(std::sscanf((round + 1)->c_str(), "%15s medal on pack round %d", medal, &onRow), 2) << *(round + 1);
        EXPECT_EQ(onRow, row);
        std::string name(medal);
        name[0] = static_cast<char>(name[0] - 'A' + 'a');
        EXPECT_TRUE(goldOrBetter(name)) << *(round + 1);
    }
    // The same rows again earn nothing better: no line.
    const FreeplayResult again = files.freeplay(Args("--headless", "--autopilot", "--rounds", 10));
    ASSERT_EQ(again.exitCode, 0) << again.all();
    for (const std::string& line : again.lines)
        EXPECT_EQ(line.find(" medal on pack round "), std::string::npos) << line;

    const FreeplayResult stats = files.freeplay(Args("--stats"));
    ASSERT_EQ(stats.exitCode, 0) << stats.all();
    const std::vector<std::string> rows = stats.starting("pack round ");
    ASSERT_EQ(rows.size(), 10u) << stats.all();
    for (const std::string& line : rows) {
        const std::size_t at = line.find(", medal: ");
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_TRUE(goldOrBetter(line.substr(at + 9))) << line;
    }
}

TEST(Splits, ParsRunsPassTheirSplitsInOrderAndReachTheMarginByTheirAcceptedTick) {
    for (int row = 0; row < static_cast<int>(sandbox::packPars().size()); ++row) {
        SCOPED_TRACE(fmt::format("pack round {}", row + 1));
        const sandbox::RoundRun run = sandbox::parRun(sandbox::packParPlan(row));
        ASSERT_TRUE(run.acceptedTick.has_value());
        const sandbox::SplitTicks splits = sandbox::runSplits(run);
        int previous = 0;
        for (std::size_t index = 0; index < sandbox::splitCount; ++index) {
            if (!sandbox::splitUsed(index, run.setup.marginRadians)) {
                EXPECT_FALSE(splits[index].has_value()) << sandbox::splitName(index);
                continue;
            }
            ASSERT_TRUE(splits[index].has_value()) << sandbox::splitName(index);
            EXPECT_GE(*splits[index], previous) << sandbox::splitName(index);
            previous = *splits[index];
            // Before its tick the error was not yet below the checkpoint; on it, it was.
            const float below = sandbox::splitRadians(index, run.setup.marginRadians);
            const auto error = [&run](int tick) {
                const sandbox::RunTick& at = run.ticks[static_cast<std::size_t>(tick - 1)];
                return std::max(at.noseError, at.roofError);
            };
            EXPECT_LT(error(*splits[index]), below);
            if (*splits[index] > 1) {
                EXPECT_GE(error(*splits[index] - 1), below);
            }
        }
        // The check accepts the car within the margin, on one of its ticks: at most one after.
        EXPECT_LE(*splits.back(), *run.acceptedTick);
        EXPECT_GE(*splits.back(), *run.acceptedTick - 1);
        EXPECT_EQ(splits.back(), run.bothWithinTick());
    }
}

TEST(Splits, TheCoachListsEachSplitAgainstParAndTheRowsBest) {
    const Files files;
    ASSERT_EQ(files.freeplay(Args("--headless", "--autopilot", "--rounds", 2)).exitCode, 0);
    const FreeplayResult coached =
        testing_support::runCommand(Args(testing_support::freeplayPath, "--coach", 2, files.args()));
    ASSERT_EQ(coached.exitCode, 0) << coached.all();
    // At the default difficulty's margin (25.2°) the 25° checkpoint is left out.
    const std::vector<std::string> splits = coached.starting("split ");
    const std::vector<std::string> names = {"90°", "45°", "margin"};
    ASSERT_EQ(splits.size(), names.size()) << coached.all();
    int ticks = 0;
    ASSERT_EQ(std::sscanf(coached.lines.at(0).c_str(), "Round %*d: pack round %*d, %d ticks", &ticks), 1);
    int previous = 0;
    for (std::size_t index = 0; index < names.size(); ++index) {
        SCOPED_TRACE(splits[index]);
        int tick = 0;
        char par[16] = {};
        const std::string form = fmt::format("split {}: tick %d (%*s s), par %15[^,], best +0.00 s", names[index]);
        ASSERT_EQ(std::sscanf(splits[index].c_str(), form.c_str(), &tick, par), 2);
        EXPECT_GE(tick, previous);
        EXPECT_LE(tick, ticks);
        previous = tick;
        // Against par: a signed time.
        EXPECT_TRUE(par[0] == '+' || par[0] == '-') << par;
        // Its own row's only round is its best.
        EXPECT_NE(splits[index].find(", best +0.00 s"), std::string::npos);
    }
    EXPECT_GE(previous, ticks - 1);
}

}  // namespace
