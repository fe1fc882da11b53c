// Keyboard and gamepad, mapped onto the air-control inputs through the bindings of
// window_variables.h (read from the console each frame, so a changed binding is in force at once).
//
// Pad (any SDL knows): the left stick pitches (pulled back lifts the nose) and yaws; while the
// air-roll button is held its left/right rolls instead; the shoulders roll left and right.
// Keyboard: the same with keys. Other bindings are one-shot actions, reported by handle().
#pragma once

#include "air_control.h"
#include "window_variables.h"

#include "console.h"

#include <SDL.h>

#include <array>
#include <map>
#include <optional>
#include <string>

namespace sandbox {

class Controls {
public:
    explicit Controls(host::Console& console) : console_(console) {}
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;
    ~Controls();

    // Opens the pads present at start; call once SDL's game-controller part is up.
    void openPresentPads();
    // Reads the bindings from their variables; call once a frame before handle() and read().
    // A name SDL does not know gets one console line and leaves the binding as it was.
    void refreshBindings();
    // Pads plugged in or pulled out while running; a one-shot action when its key or button went
    // down (keys only when `keyboard`, i.e. the GUI does not have the keyboard).
    [[nodiscard]] std::optional<Action> handle(const SDL_Event& event, bool keyboard);

    // The inputs held now; `keyboard` false when the GUI has the keyboard.
    AirInput read(bool keyboard) const;
    // Whether any key or pad gives an input now.
    bool active(bool keyboard) const;
    int padCount() const { return static_cast<int>(pads_.size()); }

private:
    struct Bound {
        SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
        SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
        std::string keyText, buttonText;  // the texts they were read from
    };
    bool held(Action action, bool keyboard) const;
    double stick(SDL_GameController* pad, SDL_GameControllerAxis axis) const;

    host::Console& console_;
    std::array<Bound, actionCount> bound_{};
    double deadZone_ = 0.08;
    bool invertPitch_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace sandbox
