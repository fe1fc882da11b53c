// The sandbox's window: the 3D view, the plugin's drawing over it, the host's settings and console
// windows, keyboard and gamepad. The simulation runs at a fixed 120 frames to a second of game
// time, whatever the display's refresh rate.
#pragma once

#include "platform_window.h"

#include <filesystem>
#include <optional>
#include <string>

namespace sandbox {

class Sandbox;
class HistoryDb;
class PlaybackCommand;
class BoardCommands;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool autopilot = false;
    // Run this many frames, one simulation frame to each drawn one, then stop.
    std::optional<int> frames;
    // Written as a PNG after the last frame, when given.
    std::filesystem::path screenshot;
    // Console lines run as the frames go; "sandbox_wait N" lets N frames pass.
    std::filesystem::path script;
    // The round history for the Progress window (none without), and what plays its rounds back.
    HistoryDb* history = nullptr;
    PlaybackCommand* playback = nullptr;
    // The board's commands, whose client the Leaderboard window asks; none without.
    BoardCommands* board = nullptr;
    // Print how long the window's frames took, once it closes.
    bool timing = false;
};

// Runs the window until it is closed (or the frames are done). Returns the exit status. In the
// browser it returns once the window is open, and the window runs on in the browser's frame loop;
// `sandbox` and what the options point at must then last for as long as the page.
[[nodiscard]] int runWindow(Sandbox& sandbox, const WindowOptions& options);

}  // namespace sandbox
