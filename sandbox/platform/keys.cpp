/*
 * Translates between the names used in bindings and the Key and PadButton values, in both
 * directions, from two constant tables. A name's position in its table is the numeric value of its
 * enumerator, so a value becomes a name by plain indexing and a name becomes a value by a linear
 * search that ignores case. An enumerator added, removed or moved in keys.h needs the same change
 * here, or later names shift to the wrong keys.
 */
#include "keys.h"

#include <array>
#include <cctype>

namespace sandbox {

namespace {

// In the order of the enumerations.
constexpr std::array<std::string_view, keyCount> keyNames = {
    "A",         "B",          "C",        "D",          "E",
    "F",         "G",          "H",        "I",          "J",
    "K",         "L",          "M",        "N",          "O",
    "P",         "Q",          "R",        "S",          "T",
    "U",         "V",          "W",        "X",          "Y",
    "Z",         "0",          "1",        "2",          "3",
    "4",         "5",          "6",        "7",          "8",
    "9",         "F1",         "F2",       "F3",         "F4",
    "F5",        "F6",         "F7",       "F8",         "F9",
    "F10",       "F11",        "F12",      "Return",     "Escape",
    "Backspace", "Tab",        "Space",    "-",          "=",
    "[",         "]",          "\\",       ";",          "'",
    "`",         ",",          ".",        "/",          "Insert",
    "Delete",    "Home",       "End",      "PageUp",     "PageDown",
    "Right",     "Left",       "Down",     "Up",         "Keypad 0",
    "Keypad 1",  "Keypad 2",   "Keypad 3", "Keypad 4",   "Keypad 5",
    "Keypad 6",  "Keypad 7",   "Keypad 8", "Keypad 9",   "Keypad Enter",
    "Keypad +",  "Keypad -",   "Keypad *", "Keypad /",   "Keypad .",
    "Left Ctrl", "Left Shift", "Left Alt", "Right Ctrl", "Right Shift",
    "Right Alt"};

// padButtonCount fixes the length: one name too many does not compile, but one too few does and
// leaves an empty name at the end.
constexpr std::array<std::string_view, padButtonCount> padButtonNames = {"a",
                                                                         "b",
                                                                         "x",
                                                                         "y",
                                                                         "back",
                                                                         "guide",
                                                                         "start",
                                                                         "leftstick",
                                                                         "rightstick",
                                                                         "leftshoulder",
                                                                         "rightshoulder",
                                                                         "dpup",
                                                                         "dpdown",
                                                                         "dpleft",
                                                                         "dpright"};

bool sameLetters(std::string_view a, std::string_view b) {
    // With equal lengths one counter can index both texts, and a mere prefix such as "F1" does not
    // match "F10".
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, and a plain char may be
        // negative for bytes above 127, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

template <typename Enum, std::size_t count>
std::optional<Enum> find(const std::array<std::string_view, count>& names, std::string_view name) {
    for (std::size_t i = 0; i < count; ++i) {
        // The index becomes the enumerator: "f5" matches "F5" at index 40, after 26 letters, 10
        // digits and F1 to F4, which is Key::F5.
        if (sameLetters(names[i], name)) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Key> keyFromName(std::string_view name) { return find<Key>(keyNames, name); }

// The view points at a string literal, so it stays valid for the whole run. The index is not
// checked: the key must be one of the enumerators.
std::string_view keyName(Key key) { return keyNames[static_cast<std::size_t>(key)]; }

std::optional<PadButton> padButtonFromName(std::string_view name) { return find<PadButton>(padButtonNames, name); }

std::string_view padButtonName(PadButton button) { return padButtonNames[static_cast<std::size_t>(button)]; }

}  // namespace sandbox
