// The game's own values that the simulated host stands in for, shared by the host and the
// sandbox: one home for each, with its unit and where it comes from. The plugin's own names and
// numbers (the hold point, its console names, ticks to a second) stay in training/; a test checks
// that the copies both sides must agree on do. The game's air-control constants, which the
// sandbox's lowest layer needs, are in sandbox/sim/air_control_constants.h.
#pragma once

#include <chrono>

namespace host {

// The game's gravity variable, in world units (uu) per second squared, and its value in a normal
// match, as text (the variable's default) and as a number: the game's soccar default.
inline constexpr char gravityVariable[] = "sv_soccar_gravity";
inline constexpr char normalGravityText[] = "-650";
inline constexpr float normalGravity = -650.0f;

// Resting heights on the pitch, in uu above the floor: the car's origin with its wheels on the
// ground (the game's default car, as its modding community measures it, 17.01 rounded) and the
// ball's centre (its radius, 92.75, rounded up).
inline constexpr float carRestHeight = 17.0f;
inline constexpr float ballRestHeight = 93.0f;

// A day of game time in frames, at the game's 120 physics ticks to a second: the most frames one
// request may ask the simulated game for.
inline constexpr long long framesPerDay = 120LL * 60 * 60 * 24;

// How long a reader or writer waits before trying again a file or database that another program
// holds locked: short against a frame (8.3 ms), long enough not to spin. Ours, not the game's.
inline constexpr std::chrono::milliseconds lockRetryInterval{5};

}  // namespace host
