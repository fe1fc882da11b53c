#include "virtual_pad.h"

#include "number_text.h"
#include "sandbox.h"

#include <optional>

namespace sandbox {

namespace {

constexpr char usage[] =
    "sandbox_pad: usage: sandbox_pad attach | detach | stick X Y | shoulders LEFT RIGHT | button NAME 0|1";
constexpr char commandDescription[] =
    "sandbox_pad attach | detach | stick X Y | shoulders LEFT RIGHT | button NAME 0|1: "
    "a pad made up in software";

// A stick or button value from the console: -1 to 1.
[[nodiscard]] std::optional<double> unitValue(const std::string& word) {
    const std::optional<double> value = parseNumber<double>(word);
    if (!value || !(*value >= -1.0 && *value <= 1.0)) return std::nullopt;
    return value;
}

}  // namespace

VirtualPad::VirtualPad(Sandbox& sandbox) : sandbox_(sandbox), commands_(sandbox.host()) {
    commands_.addCommand("sandbox_pad", commandDescription,
                         [this](const std::vector<std::string>& words) { command(words); });
}

VirtualPad::~VirtualPad() { detach(); }

void VirtualPad::say(const std::string& line) { sandbox_.host().console().log(line); }

void VirtualPad::command(const std::vector<std::string>& words) {
    if (words.size() == 2 && words[1] == "attach") return attach();
    if (words.size() == 2 && words[1] == "detach") return detach();
    const std::optional<double> a = words.size() == 4 ? unitValue(words[2]) : std::nullopt;
    const std::optional<double> b = words.size() == 4 ? unitValue(words[3]) : std::nullopt;
    const SDL_GameControllerButton button = words.size() == 4 && words[1] == "button"
                                                ? SDL_GameControllerGetButtonFromString(words[2].c_str())
                                                : SDL_CONTROLLER_BUTTON_INVALID;
    const bool twoValues = a.has_value() && b.has_value();
    const bool stick = twoValues && words[1] == "stick";
    const bool shoulders = twoValues && words[1] == "shoulders";
    const bool pressButton = button != SDL_CONTROLLER_BUTTON_INVALID && b.has_value();
    if (!stick && !shoulders && !pressButton) return say(usage);
    if (!joystick_) return say("sandbox_pad: no pad is attached");
    const double first = a.value_or(0.0), second = b.value_or(0.0);
    if (stick) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(first * 32767.0));
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(second * 32767.0));
    } else if (shoulders) {
        SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, first != 0.0 ? 1 : 0);
        SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, second != 0.0 ? 1 : 0);
    } else {
        SDL_JoystickSetVirtualButton(joystick_, button, second != 0.0 ? 1 : 0);
    }
}

void VirtualPad::attach() {
    if (joystick_) return say("sandbox_pad: a pad is attached already");
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = SDL_CONTROLLER_AXIS_MAX;
    description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    description.name = "Quelmara sandbox pad";
    const int index = SDL_JoystickAttachVirtualEx(&description);
    joystick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!joystick_) return say(std::string("sandbox_pad: cannot attach a pad: ") + SDL_GetError());
    deviceIndex_ = index;
}

void VirtualPad::detach() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    SDL_JoystickDetachVirtual(deviceIndex_);
}

}  // namespace sandbox
