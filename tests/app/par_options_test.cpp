// freeplay's --par and --play-par, run as a process: the stored par of each pack row as it
// prints it, and the plugin played on the stored inputs.
#include "freeplay_run.h"

#include "par.h"
#include "seconds_text.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

using testing_support::Args;
using testing_support::freeplayPath;
using testing_support::runCommand;

// The rows count from 0 and the printed pack rounds from 1, so row 0 must give the line of "pack
// round 1". The bound must be strictly lower: one equal to the par fails.
TEST(Par, EveryRowsBoundIsBelowItsParAndBothStandInTheParLines) {
    const auto run = runCommand(Args(freeplayPath, "--par"));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    // Stops here on any other count, since the loop indexes ten lines without a check of its own.
    ASSERT_EQ(run.lines.size(), 10u) << run.all();
    for (int row = 0; row < 10; ++row) {
        const sandbox::ParInfo par = sandbox::packParInfo(row);
        ASSERT_TRUE(par.lowerBoundTicks.has_value());
        EXPECT_LT(*par.lowerBoundTicks, par.ticks) << "pack round " << row + 1;
        EXPECT_EQ(run.lines[static_cast<std::size_t>(row)],
                  fmt::format("pack round {}: par {} ticks ({} s), at least {} ticks ({} s)", row + 1, par.ticks,
                              tickSecondsText(par.ticks), *par.lowerBoundTicks, tickSecondsText(*par.lowerBoundTicks)));
    }
}

TEST(Par, ThePluginEndsEveryPackRoundOnItsParTick) {
    // The argument 10 is the last pack round to play, so rounds 1 to 10 each print one line.
    const auto run =
        testing_support::run({.command = Args(freeplayPath, "--headless", "--play-par", 10), .input = "/dev/null"});
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const std::vector<std::string> rounds = run.starting("Round ");
    ASSERT_EQ(rounds.size(), 10u) << run.all();
    // The round's own time and its par are compared as the same seconds text, and each round must
    // also be a new best.
    for (int row = 0; row < 10; ++row) {
        const std::string seconds = tickSecondsText(sandbox::packPars()[static_cast<std::size_t>(row)].ticks);
        EXPECT_EQ(rounds[static_cast<std::size_t>(row)],
                  fmt::format("Round {}: pack round {}, {} s, new best, par {} s", row + 1, row + 1, seconds, seconds));
    }
}

TEST(Par, PlayParRefusesRoundsOutsideThePack) {
    // 0 and 11 lie just outside the range; "5x" begins with a valid 5, so reading only the leading
    // digits would let it through.
    for (const char* bad : {"0", "11", "-3", "two", "5x"}) {
        const auto run = testing_support::run(
            {.command = Args(freeplayPath, "--headless", "--play-par", bad), .input = "/dev/null"});
        EXPECT_EQ(run.exitCode, 2) << bad;
        // No separate error file is given to this run, so the refusal stands among its lines, and
        // must be the only one.
        EXPECT_EQ(run.lines, std::vector<std::string>{fmt::format(
                                 "freeplay: --play-par takes a pack round from 1 to 10, not \"{}\"", bad)})
            << run.all();
    }
    // 3 is a valid pack round, so only the absent --headless can cause this refusal.
    const auto windowed = testing_support::run({.command = Args(freeplayPath, "--play-par", 3), .input = "/dev/null"});
    EXPECT_EQ(windowed.exitCode, 2);
    EXPECT_TRUE(windowed.has("freeplay: --play-par needs --headless and goes without --autopilot")) << windowed.all();
}

}  // namespace
