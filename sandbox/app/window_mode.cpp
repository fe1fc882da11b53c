/*
 * Chooses between window and headless at startup. When a window is wanted, it switches the
 * sandbox's plan timing, gathers the options and the recording into one settings struct and blocks
 * in the window's loop until that gives an exit status.
 */
#include "window_mode.h"

#include "options.h"
#include "recording.h"
#include "sandbox.h"
#include "window_app.h"

namespace freeplay {

bool windowBuilt() { return true; }

std::optional<int> runWindowIfWanted(sandbox::Sandbox& sandbox, const Options& options, const Recording& recording,
                                     sandbox::BoardCommands* board) {
    // Returning here leaves the sandbox's plan timing as it was, for the headless run.
    if (options.headless || !(sandbox::displayAvailable() || options.window.needsWindow())) return std::nullopt;
    // The window's frames never wait for a round's plans.
    sandbox.setPlanTiming(sandbox::PlanTiming::WhenReady);
    sandbox::WindowOptions window;
    window.width = options.window.width;
    window.height = options.window.height;
    window.autopilot = options.autopilot;
    window.frames = options.window.frames;
    window.screenshot = options.window.screenshot;
    window.script = options.window.script;
    window.history = recording.history();
    window.playback = recording.playback();
    window.board = board;
    window.timing = options.window.timing;
    return sandbox::runWindow(sandbox, window);
}

}  // namespace freeplay
