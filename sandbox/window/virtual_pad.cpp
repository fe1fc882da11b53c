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
    const std::optional<PadButton> button =
        words.size() == 4 && words[1] == "button" ? padButtonFromName(words[2]) : std::nullopt;
    const bool twoValues = a.has_value() && b.has_value();
    const bool stick = twoValues && words[1] == "stick";
    const bool shoulders = twoValues && words[1] == "shoulders";
    const bool pressButton = button.has_value() && b.has_value();
    if (!stick && !shoulders && !pressButton) return say(usage);
    if (!device_.attached()) return say("sandbox_pad: no pad is attached");
    const double first = a.value_or(0.0), second = b.value_or(0.0);
    auto buttonOf = [this](PadButton which) -> bool& { return state_.buttons[static_cast<std::size_t>(which)]; };
    if (stick) {
        state_.leftX = first;
        state_.leftY = second;
    } else if (shoulders) {
        buttonOf(PadButton::LeftShoulder) = first != 0.0;
        buttonOf(PadButton::RightShoulder) = second != 0.0;
    } else {
        buttonOf(*button) = second != 0.0;
    }
    device_.set(state_);
}

void VirtualPad::attach() {
    if (device_.attached()) return say("sandbox_pad: a pad is attached already");
    if (const host::Expected<> attached = device_.attach(); !attached) {
        return say("sandbox_pad: cannot attach a pad: " + attached.error().message);
    }
    state_ = PadState{};
    device_.set(state_);
}

void VirtualPad::detach() { device_.detach(); }

}  // namespace sandbox
