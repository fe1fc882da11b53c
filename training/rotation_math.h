// Rotations as quaternions, in single precision.
//
// In a body's own frame +X is the nose, +Z the roof and (0, 0, -1) the underside. A quaternion
// made by rotatorToQuaternion and applied by rotateVector takes a direction in the body's frame
// to the same direction in the world. Every step is rounded to a 32-bit float in the order
// written, so results match to the bit wherever the maths library rounds sine and cosine alike.
#pragma once

#include <pluginsdk.h>

struct Quaternion {
    float X = 0.0f;  // vector part
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 1.0f;  // scalar part
};

// Roll is applied first, then pitch, then yaw. Positive Yaw turns the nose from +X toward +Y,
// positive Pitch lifts it toward +Z, positive Roll tilts the roof from +Z toward +Y.
// The result has unit length up to rounding and is not normalised.
Quaternion rotatorToQuaternion(const Rotator& rotation);

// The Hamilton product a ⊗ b, each component summed left to right.
Quaternion hamiltonProduct(const Quaternion& a, const Quaternion& b);

// v turned by q, as q ⊗ (v, 0) ⊗ q*. q must have unit length: nothing is divided by it.
Vector rotateVector(const Vector& v, const Quaternion& q);
