// The game's own values that the simulated host stands in for, shared by the host and the
// sandbox.
#pragma once

namespace host {

// The game's gravity variable, in world units per second squared, and its value in a normal
// match, as text (the variable's default) and as a number.
inline constexpr char gravityVariable[] = "sv_soccar_gravity";
inline constexpr char normalGravityText[] = "-650";
inline constexpr float normalGravity = -650.0f;

}  // namespace host
