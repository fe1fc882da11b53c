// What the window's platform reports: events that happen once (a key or button going down, the
// window closed, a drag over the view) and the state of a pad.
#pragma once

#include "keys.h"

#include <array>

namespace sandbox {

// A pad's left stick and buttons as they are now. The stick runs from -1 to 1 on each axis; a
// positive Y is pulled back (towards the player), as SDL and the browsers' standard mapping have it.
struct PadState {
    double leftX = 0.0;
    double leftY = 0.0;
    std::array<bool, padButtonCount> buttons{};
};

struct InputEvent {
    enum class Kind {
        KeyDown,        // `key` went down; `repeat` when it is the keyboard's own repeat
        PadButtonDown,  // `button` went down on any pad
        Quit,           // the window was closed
        ViewDrag,       // the pointer moved by dx, dy pixels with its right button held
    };
    Kind kind = Kind::Quit;
    Key key = Key::A;
    bool repeat = false;
    PadButton button = PadButton::A;
    float dx = 0.0f;
    float dy = 0.0f;
};

}  // namespace sandbox
