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

void Controls::refreshBindings() {
    auto text = [this](const char* name) {
        const host::Variable* variable = console_.variable(name);
        return variable ? variable->value : std::string();
    };
    for (const Binding& binding : bindings) {
        Bound& bound = bound_[indexOf(binding.action)];
        if (const std::string key = text(binding.keyVariable); key != bound.keyText) {
            bound.keyText = key;
            const std::optional<Key> code = keyFromName(key);
            if (!code && !key.empty()) {
                console_.log(
                    fmt::format("{}: no key is named \"{}\"; the binding stays as it was", binding.keyVariable, key));
            } else {
                bound.key = code;
            }
        }
        if (!*binding.buttonVariable) continue;
        if (const std::string button = text(binding.buttonVariable); button != bound.buttonText) {
            bound.buttonText = button;
            const std::optional<PadButton> code = padButtonFromName(button);
            if (!code && !button.empty()) {
                console_.log(fmt::format("{}: no pad button is named \"{}\"; the binding stays as it was",
                                         binding.buttonVariable, button));
            } else {
                bound.button = code;
            }
        }
    }
    stick_.deadZone = parseNumber<double>(text(deadZoneVariable)).value_or(stick_.deadZone);
    stick_.aerialSensitivity = parseNumber<double>(text(aerialSensitivityVariable)).value_or(stick_.aerialSensitivity);
    invertPitch_ = text(invertPitchVariable) == "1";
}

std::optional<Action> Controls::handle(const InputEvent& event, bool keyboard) const {
    const bool keyDown = keyboard && event.kind == InputEvent::Kind::KeyDown && !event.repeat;
    const bool buttonDown = event.kind == InputEvent::Kind::PadButtonDown;
    if (!keyDown && !buttonDown) return std::nullopt;
    // The ball camera's toggle before the other camera switch: a configuration from before the
    // toggle has the switch on the pad's Y, the toggle's button now.
    for (const Action action : {Action::StartTraining, Action::ToggleAutopilot, Action::ToggleBallCamera,
                                Action::SwitchCamera, Action::ResetCamera, Action::CycleGhost}) {
        const Bound& bound = bound_[indexOf(action)];
        if (keyDown && bound.key == event.key) return action;
        if (buttonDown && bound.button == event.button) return action;
    }
    return std::nullopt;
}

bool Controls::held(const PlatformWindow& platform, Action action, bool keyboard) const {
    const Bound& bound = bound_[indexOf(action)];
    if (keyboard && bound.key && platform.keyHeld(*bound.key)) return true;
    if (!bound.button) return false;
    const std::size_t button = static_cast<std::size_t>(*bound.button);
    return std::any_of(platform.pads().begin(), platform.pads().end(),
                       [button](const PadState& pad) { return pad.buttons[button]; });
}

double stickInput(double value, const StickSettings& settings) {
    const double travel = std::min(std::fabs(value), 1.0);
    // At a dead zone of 1 the whole travel is within it: nothing is divided by none.
    if (travel <= settings.deadZone) return 0.0;
    const double past = (travel - settings.deadZone) / (1.0 - settings.deadZone);
    return std::copysign(std::min(past * settings.aerialSensitivity, 1.0), value);
}

AirInput Controls::read(const PlatformWindow& platform, bool keyboard) const {
    double pitch = pair(held(platform, Action::PitchDown, keyboard), held(platform, Action::PitchUp, keyboard));
    double sideways = pair(held(platform, Action::YawLeft, keyboard), held(platform, Action::YawRight, keyboard));
    double roll = pair(held(platform, Action::RollLeft, keyboard), held(platform, Action::RollRight, keyboard));
    for (const PadState& pad : platform.pads()) {
        // Stick pulled back (positive Y) lifts the nose.
        pitch += stickInput(pad.leftY, stick_);
        sideways += stickInput(pad.leftX, stick_);
    }
    AirInput input;
    input.pitch = std::clamp(invertPitch_ ? -pitch : pitch, -1.0, 1.0);
    if (held(platform, Action::AirRoll, keyboard)) {
        roll += sideways;
    } else {
        input.yaw = std::clamp(sideways, -1.0, 1.0);
    }
    input.roll = std::clamp(roll, -1.0, 1.0);
    return input;
}

bool Controls::active(const PlatformWindow& platform, bool keyboard) const {
    const AirInput input = read(platform, keyboard);
    return input.pitch != 0.0 || input.yaw != 0.0 || input.roll != 0.0;
}

}  // namespace sandbox
