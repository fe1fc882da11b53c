// The Progress window in the sandbox's window, under a virtual X display: unfolded by a click,
// its "Watch best run" button plays the row's best round back.
#include "freeplay_run.h"

#include <fstream>

namespace {

using testing_support::runCommand;
using testing_support::scratchFolder;

// Where the window puts things at first: the folded window's arrow in the top left corner, and,
// unfolded, the first pack row's "Watch best run" button below its chart (the session's summary,
// its falling-off notice and the legend stand above the charts).
constexpr char unfoldClick[] = "sandbox_click 17 17";
constexpr char watchFirstRowClick[] = "sandbox_click 68 253";

TEST(ProgressWindow, WatchBestRunPlaysTheRowsBestRoundBack) {
    const std::filesystem::path folder = scratchFolder();
    const std::string files =
        " --history '" + (folder / "h.sqlite").string() + "' --config '" + (folder / "c.cfg").string() + "'";
    ASSERT_EQ(runCommand(std::string(testing_support::freeplayPath) + " --headless --autopilot --rounds 10" + files +
                         " < /dev/null")
                  .exitCode,
              0);
    std::ofstream(folder / "script.txt") << "sandbox_wait 5\n"
                                         << unfoldClick << "\nsandbox_wait 10\n"
                                         << watchFirstRowClick << "\nsandbox_wait 100\n";
    const auto run =
        testing_support::runWindowed("--frames 130 --script '" + (folder / "script.txt").string() + "'" + files);
    ASSERT_EQ(run.exitCode, 0) << run.all();
    // Row 1 has one attempt, round 1: that is its best.
    const auto ended = run.starting("Replay of round 1: ended on tick ");
    ASSERT_EQ(ended.size(), 1u) << run.all();
    EXPECT_NE(ended[0].find(", as recorded"), std::string::npos) << ended[0];
}

}  // namespace
