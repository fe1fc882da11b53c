#include "controls.h"

#include <algorithm>
#include <cmath>

namespace sandbox {

namespace {

// Stick travel that reads as no input, as a share of full travel.
constexpr double stickDeadZone = 0.08;

double axisValue(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    const double value = SDL_GameControllerGetAxis(pad, axis) / 32767.0;
    return std::fabs(value) < stickDeadZone ? 0.0 : std::clamp(value, -1.0, 1.0);
}

}  // namespace

Controls::~Controls() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void Controls::openPresentPads() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
            pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
        }
    }
}

void Controls::handle(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (pads_.count(id)) {
                SDL_GameControllerClose(pad);
            } else {
                pads_[id] = pad;
            }
        }
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        const auto it = pads_.find(event.cdevice.which);
        if (it != pads_.end()) {
            SDL_GameControllerClose(it->second);
            pads_.erase(it);
        }
    }
}

AirInput Controls::read(bool keyboard) const {
    AirInput input;
    if (keyboard) {
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        auto pair = [keys](SDL_Scancode negative, SDL_Scancode positive) {
            return (keys[positive] ? 1.0 : 0.0) - (keys[negative] ? 1.0 : 0.0);
        };
        input.pitch = pair(SDL_SCANCODE_W, SDL_SCANCODE_S) + pair(SDL_SCANCODE_UP, SDL_SCANCODE_DOWN);
        input.yaw = pair(SDL_SCANCODE_A, SDL_SCANCODE_D) + pair(SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT);
        input.roll = pair(SDL_SCANCODE_Q, SDL_SCANCODE_E);
    }
    for (const auto& [id, pad] : pads_) {
        // Stick pulled back (positive Y) lifts the nose.
        input.pitch += axisValue(pad, SDL_CONTROLLER_AXIS_LEFTY);
        input.yaw += axisValue(pad, SDL_CONTROLLER_AXIS_LEFTX);
        input.roll += (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) ? 1.0 : 0.0) -
                      (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER) ? 1.0 : 0.0);
    }
    input.pitch = std::clamp(input.pitch, -1.0, 1.0);
    input.yaw = std::clamp(input.yaw, -1.0, 1.0);
    input.roll = std::clamp(input.roll, -1.0, 1.0);
    return input;
}

bool Controls::active(bool keyboard) const {
    const AirInput input = read(keyboard);
    return input.pitch != 0.0 || input.yaw != 0.0 || input.roll != 0.0;
}

}  // namespace sandbox
