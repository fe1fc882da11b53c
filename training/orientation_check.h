// The training's success check as plain arithmetic: how far a car's nose and underside point from
// a target's, and whether both are within the margin a difficulty allows. Everything is single
// precision and rounded in the order written, so that whoever redoes the check (the sandbox's
// search for par) gets the plugin's results to the bit.
#pragma once

#include "rotation_math.h"

#include <pluginsdk.h>

// The body's nose and underside in its own frame.
inline constexpr Vector noseInBody = {1.0f, 0.0f, 0.0f};
inline constexpr Vector undersideInBody = {0.0f, 0.0f, -1.0f};

// Where a rotation points the body's nose and underside, in world coordinates.
struct BodyDirections {
    Vector nose;
    Vector underside;
};

// The nose error and the underside error, radians.
struct OrientationErrors {
    float nose;
    float underside;
};

// The nose and the underside turned by q.
BodyDirections bodyDirections(const Quaternion& q);

// The angles between the car's directions and the target's: the arc cosine of each dot product,
// not clamped. A dot product rounded past 1 gives no number (NaN), which fails every comparison;
// callers must keep it so rather than clamp it, or a car the plugin refuses would pass.
OrientationErrors orientationErrors(const BodyDirections& target, const BodyDirections& car);

// The margin in radians for a difficulty in percent of a half turn, computed in double precision
// and rounded once to float.
float marginForDifficulty(int difficultyPercent);

// True when both errors are strictly below the margin; false when either is no number.
bool withinMargin(const OrientationErrors& errors, float marginRadians);
