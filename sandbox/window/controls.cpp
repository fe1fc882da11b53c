#include "controls.h"

#include "number_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace sandbox {

namespace {

std::size_t indexOf(Action action) { return static_cast<std::size_t>(action); }

double pair(bool negative, bool positive) { return (positive ? 1.0 : 0.0) - (negative ? 1.0 : 0.0); }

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

void Controls::refreshBindings() {
    auto text = [this](const char* name) {
        const host::Variable* variable = console_.variable(name);
        return variable ? variable->value : std::string();
    };
    for (const Binding& binding : bindings) {
        Bound& bound = bound_[indexOf(binding.action)];
        if (const std::string key = text(binding.keyVariable); key != bound.keyText) {
            bound.keyText = key;
            const SDL_Scancode code = SDL_GetScancodeFromName(key.c_str());
            if (code == SDL_SCANCODE_UNKNOWN && !key.empty()) {
                console_.log(fmt::format("{}: SDL knows no key named \"{}\"; the binding stays as it was",
                                         binding.keyVariable, key));
            } else {
                bound.key = code;
            }
        }
        if (!*binding.buttonVariable) continue;
        if (const std::string button = text(binding.buttonVariable); button != bound.buttonText) {
            bound.buttonText = button;
            const SDL_GameControllerButton code = SDL_GameControllerGetButtonFromString(button.c_str());
            if (code == SDL_CONTROLLER_BUTTON_INVALID && !button.empty()) {
                console_.log(fmt::format("{}: SDL knows no pad button named \"{}\"; the binding stays as it was",
                                         binding.buttonVariable, button));
            } else {
                bound.button = code;
            }
        }
    }
    deadZone_ = parseNumber<double>(text(deadZoneVariable)).value_or(deadZone_);
    invertPitch_ = text(invertPitchVariable) == "1";
}

std::optional<Action> Controls::handle(const SDL_Event& event, bool keyboard) {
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
    const bool keyDown = keyboard && event.type == SDL_KEYDOWN && !event.key.repeat;
    const bool buttonDown = event.type == SDL_CONTROLLERBUTTONDOWN;
    if (!keyDown && !buttonDown) return std::nullopt;
    for (const Action action :
         {Action::StartTraining, Action::ToggleAutopilot, Action::SwitchCamera, Action::ResetCamera}) {
        const Bound& bound = bound_[indexOf(action)];
        if (keyDown && bound.key != SDL_SCANCODE_UNKNOWN && event.key.keysym.scancode == bound.key) return action;
        if (buttonDown && bound.button != SDL_CONTROLLER_BUTTON_INVALID && event.cbutton.button == bound.button) {
            return action;
        }
    }
    return std::nullopt;
}

bool Controls::held(Action action, bool keyboard) const {
    const Bound& bound = bound_[indexOf(action)];
    if (keyboard && bound.key != SDL_SCANCODE_UNKNOWN && SDL_GetKeyboardState(nullptr)[bound.key]) return true;
    if (bound.button == SDL_CONTROLLER_BUTTON_INVALID) return false;
    return std::any_of(pads_.begin(), pads_.end(), [&bound](const auto& entry) {
        return SDL_GameControllerGetButton(entry.second, bound.button) != 0;
    });
}

double Controls::stick(SDL_GameController* pad, SDL_GameControllerAxis axis) const {
    const double value = SDL_GameControllerGetAxis(pad, axis) / 32767.0;
    return std::fabs(value) < deadZone_ ? 0.0 : std::clamp(value, -1.0, 1.0);
}

AirInput Controls::read(bool keyboard) const {
    double pitch = pair(held(Action::PitchDown, keyboard), held(Action::PitchUp, keyboard));
    double sideways = pair(held(Action::YawLeft, keyboard), held(Action::YawRight, keyboard));
    double roll = pair(held(Action::RollLeft, keyboard), held(Action::RollRight, keyboard));
    for (const auto& [id, pad] : pads_) {
        // Stick pulled back (positive Y) lifts the nose.
        pitch += stick(pad, SDL_CONTROLLER_AXIS_LEFTY);
        sideways += stick(pad, SDL_CONTROLLER_AXIS_LEFTX);
    }
    AirInput input;
    input.pitch = std::clamp(invertPitch_ ? -pitch : pitch, -1.0, 1.0);
    if (held(Action::AirRoll, keyboard)) {
        roll += sideways;
    } else {
        input.yaw = std::clamp(sideways, -1.0, 1.0);
    }
    input.roll = std::clamp(roll, -1.0, 1.0);
    return input;
}

bool Controls::active(bool keyboard) const {
    const AirInput input = read(keyboard);
    return input.pitch != 0.0 || input.yaw != 0.0 || input.roll != 0.0;
}

}  // namespace sandbox
