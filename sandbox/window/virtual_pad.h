// A gamepad made up in software, plugged in and out through the console, for scripts and tests:
// the window reads it as any other pad (on the desktop SDL does, hot-plug events and all).
//
//   sandbox_pad attach | detach
//   sandbox_pad stick X Y           the left stick, each from -1 to 1 (Y 1: pulled back)
//   sandbox_pad shoulders LEFT RIGHT  0 or 1 each
//   sandbox_pad button NAME 0|1     any button by its SDL name ("x", "start", ...)
#pragma once

#include "command_owner.h"

#include "platform_window.h"

#include <string>
#include <vector>

namespace sandbox {

class Sandbox;

class VirtualPad {
public:
    // Registers `sandbox_pad` until this object goes; on the desktop it needs SDL's joystick part up.
    explicit VirtualPad(Sandbox& sandbox);
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    // Unplugs the pad if it is attached.
    ~VirtualPad();

private:
    void say(const std::string& line);
    void command(const std::vector<std::string>& words);
    void attach();
    void detach();

    Sandbox& sandbox_;
    PadDevice device_;
    PadState state_;
    host::CommandOwner commands_;
};

}  // namespace sandbox
