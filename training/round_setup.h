// Round setup: the plugin's reset(), which places the car and the ball, chooses the round's
// orientation and closes the timing of the round that ended (round_setup.cpp).
#pragma once

// Forgets the per-frame callback registration; call when a new plugin object is created, since
// the callback is registered once for the life of each object.
void forgetFrameCallback();
