// A script for the window: console lines run a few at a time as the frames go, with
// `sandbox_wait N` letting N frames pass, `sandbox_wait ready` waiting in the frame for the work
// console commands left running off the frame (sandbox_coach, sandbox_replay) and saying its lines, `sandbox_click X Y`
// clicking the window and `sandbox_key NAME` pressing a key (by its SDL name, keys.h) for one frame;
// `sandbox_clipboard` prints the clipboard's text.
#pragma once

#include "command_owner.h"
#include "failure.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sandbox {

class Sandbox;
class PlatformWindow;

class Script {
public:
    // Registers `sandbox_click`, `sandbox_key` and `sandbox_clipboard` for the window, until this object goes. Without
    // a window (null) clicks and keys are taken and go nowhere.
    Script(Sandbox& sandbox, PlatformWindow* window);

    // Reads the script's lines with the limits exec reads a file with: a regular file of at most
    // host::maxReadFileBytes, a line longer than a console line refused with one line. Fails with
    // why the file cannot be read, when it cannot (nothing is read then).
    [[nodiscard]] host::Expected<> load(const std::filesystem::path& path);
    // Call once a frame, before the frame's events: runs lines until one asks to wait, or takes
    // the next step of a made-up click or key press.
    void step();

private:
    void click(const std::vector<std::string>& words);
    void key(const std::vector<std::string>& words);

    Sandbox& sandbox_;
    PlatformWindow* window_;
    std::deque<std::string> lines_;
    std::deque<std::function<void()>> inputSteps_;
    int wait_ = 0;
    host::CommandOwner commands_;
};

}  // namespace sandbox
