// The window, where the build has one: freeplay without --headless on a display. A build without
// one (without SDL 2) has the same names from window_mode_absent.cpp.
#pragma once

#include <optional>

namespace sandbox {
class Sandbox;
class BoardCommands;
}  // namespace sandbox

namespace freeplay {

struct Options;
class Recording;

// Whether this build can open a window. Without one, the window's own options (--frames,
// --screenshot, --script) are refused before anything runs.
bool windowBuilt();

// Runs the window until it is closed or its frames are done, when the options want it: not
// headless, and a display is there or an option only the window uses was given. Returns the
// window's exit status, or nothing when the program is to go on headless. Call it with the
// plugin loaded and the configuration read. `board`: the board's commands, whose client the
// Leaderboard window asks (null: no Leaderboard window).
[[nodiscard]] std::optional<int> runWindowIfWanted(sandbox::Sandbox& sandbox, const Options& options,
                                                   const Recording& recording, sandbox::BoardCommands* board);

}  // namespace freeplay
