// Keyboard and gamepad, mapped onto the air-control inputs through the bindings of
// window_variables.h (read from the console each frame, so a changed binding is in force at once).
//
// Pad (any the platform knows): the left stick pitches (pulled back lifts the nose) and yaws; while
// the air-roll button is held its left/right rolls instead; the shoulders roll left and right.
// Keyboard: the same with keys. Other bindings are one-shot actions, reported by handle().
#pragma once

#include "air_control.h"
#include "window_variables.h"

#include "console.h"
#include "platform_window.h"

#include <array>
#include <optional>
#include <string>

namespace sandbox {

// The game's controller settings for the stick (window_variables.h).
struct StickSettings {
    double deadZone = defaultDeadZone;
    double aerialSensitivity = defaultAerialSensitivity;
};
// One stick axis (-1 to 1) as air-control input: none within the dead zone, the travel past it
// stretched to reach full at the stick's end, times the aerial sensitivity, up to full.
double stickInput(double value, const StickSettings& settings);

class Controls {
public:
    explicit Controls(host::Console& console) : console_(console) {}
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;

    // Reads the bindings from their variables; call once a frame before handle() and read().
    // A name no key or button has gets one console line and leaves the binding as it was.
    void refreshBindings();
    // The one-shot action of a key or button that went down (keys only when `keyboard`, i.e. the
    // GUI does not have the keyboard).
    [[nodiscard]] std::optional<Action> handle(const InputEvent& event, bool keyboard) const;

    // The inputs held now on the platform's keys (only when `keyboard`) and pads.
    AirInput read(const PlatformWindow& platform, bool keyboard) const;
    // Whether any key or pad gives an input now.
    bool active(const PlatformWindow& platform, bool keyboard) const;

private:
    struct Bound {
        std::optional<Key> key;
        std::optional<PadButton> button;
        std::string keyText, buttonText;  // the texts they were read from
    };
    bool held(const PlatformWindow& platform, Action action, bool keyboard) const;

    host::Console& console_;
    std::array<Bound, actionCount> bound_{};
    StickSettings stick_;
    bool invertPitch_ = false;
};

}  // namespace sandbox
