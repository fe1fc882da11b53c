// Round setup: the plugin's reset(), which places the car and the ball, chooses the round's
// orientation and closes the timing of the round that ended (round_setup.cpp).
#pragma once

#include <pluginsdk.h>

// Where the car is held during a round, in world units.
inline constexpr Vector holdPoint = {0.0f, 2000.0f, 1000.0f};

// Forgets the per-frame callback registration; call when a new plugin object is created, since
// the callback is registered once for the life of each object.
void forgetFrameCallback();
