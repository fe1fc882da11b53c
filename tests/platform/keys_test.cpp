// The names of keys and pad buttons are SDL's, so a configuration written by the desktop reads the
// same in the browser: every key's name must be one SDL knows for a key, and every pad button's
// SDL's button of the same place.
#include "keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Keys, EveryNameIsSdlsAndReadsBackWhateverItsCase) {
    for (std::size_t i = 0; i < sandbox::keyCount; ++i) {
        const auto key = static_cast<sandbox::Key>(i);
        const std::string name(sandbox::keyName(key));
        const SDL_Scancode scancode = SDL_GetScancodeFromName(name.c_str());
        EXPECT_NE(scancode, SDL_SCANCODE_UNKNOWN) << "SDL knows no key named \"" << name << "\"";
        EXPECT_EQ(SDL_GetScancodeName(scancode), name) << "SDL names that key otherwise";
        EXPECT_EQ(sandbox::keyFromName(name), key) << name;
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(sandbox::keyFromName(lower), key) << lower;
    }
    for (const char* unknown : {"", "Shift", "F13", "Keypad", "W "}) {
        EXPECT_FALSE(sandbox::keyFromName(unknown).has_value()) << unknown;
    }
}

TEST(Keys, PadButtonsAreSdlsInSdlsOrder) {
    for (std::size_t i = 0; i < sandbox::padButtonCount; ++i) {
        const auto button = static_cast<sandbox::PadButton>(i);
        const std::string name(sandbox::padButtonName(button));
        EXPECT_EQ(SDL_GameControllerGetButtonFromString(name.c_str()), static_cast<SDL_GameControllerButton>(i))
            << name;
        EXPECT_EQ(sandbox::padButtonFromName(name), button);
    }
    EXPECT_FALSE(sandbox::padButtonFromName("lefttrigger").has_value()) << "a trigger is an axis, not a button";
}

}  // namespace
