// The fixed values of the scene a round sets up in the game: where the car is held, and the
// game's gravity variable that a round turns down and stopping puts back. Shared by the training
// and the plugin; programs that stand in for the game (the sandbox) may use them too. The
// plugin's own console names are in console_names.h.
#pragma once

#include <pluginsdk.h>

// Where the car is held during a round, in world units.
inline constexpr Vector holdPoint = {0.0f, 2000.0f, 1000.0f};

namespace game_gravity {

// The game's gravity variable, in world units per second squared, and its value in a normal
// match. A round sets a tiny downward pull rather than none; stopping puts the normal value back.
inline constexpr char variable[] = "sv_soccar_gravity";
inline constexpr char normalValue[] = "-650";
inline constexpr char nearZeroValue[] = "-0.0000001";

}  // namespace game_gravity
