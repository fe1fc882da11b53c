// Keyboard and gamepad, mapped onto the air-control inputs.
//
// Keyboard: W/S pitch (W noses down, as a stick pushed forward), A/D yaw, Q/E roll; the arrow
// keys pitch and yaw too. Gamepad (any SDL knows): the left stick pitches and yaws, its two axes
// each taken as they are; the shoulder buttons roll, as the game's default air-roll binding.
#pragma once

#include "air_control.h"

#include <SDL.h>

#include <map>

namespace sandbox {

class Controls {
public:
    Controls() = default;
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;
    ~Controls();

    // Opens the pads present at start; call once SDL's game-controller part is up.
    void openPresentPads();
    // Pads plugged in or pulled out while running.
    void handle(const SDL_Event& event);

    // The inputs held now; `keyboard` false when the GUI has the keyboard.
    AirInput read(bool keyboard) const;
    // Whether any key or pad gives an input now.
    bool active(bool keyboard) const;
    int padCount() const { return static_cast<int>(pads_.size()); }

private:
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace sandbox
