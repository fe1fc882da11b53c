// The keys and pad buttons the window knows, with the names bindings use for them. The names are
// SDL's ("W", "Left Shift", "F5"; pad buttons "a", "leftshoulder", "start"), so that a
// configuration written by any build reads back in every other; names match without regard to
// case, as SDL matches them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace sandbox {

enum class Key {
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Return, Escape, Backspace, Tab, Space,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Apostrophe, Grave, Comma, Period, Slash,
    Insert, Delete, Home, End, PageUp, PageDown,
    Right, Left, Down, Up,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadEnter, KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadPeriod,
    LeftCtrl, LeftShift, LeftAlt, RightCtrl, RightShift, RightAlt,
    // clang-format on
};
inline constexpr std::size_t keyCount = static_cast<std::size_t>(Key::RightAlt) + 1;

// SDL's game controller buttons, in SDL's order; a browser's pad with the standard mapping has the
// same buttons.
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};
inline constexpr std::size_t padButtonCount = static_cast<std::size_t>(PadButton::DpadRight) + 1;

// The key of that name, or nothing for a name no key has.
[[nodiscard]] std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key key);
[[nodiscard]] std::optional<PadButton> padButtonFromName(std::string_view name);
std::string_view padButtonName(PadButton button);

}  // namespace sandbox
