#include "rotation_math.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// Half an angle unit in radians, pi / 65536, as the game's own conversion has it: three steps
// of the last place above the correctly rounded value (0x38490FDB).
constexpr float halfAngleUnitRadians = std::bit_cast<float>(std::uint32_t{0x38490FDEu});

}  // namespace

Quaternion rotatorToQuaternion(const Rotator& rotation) {
    const float p = static_cast<float>(rotation.Pitch) * halfAngleUnitRadians;
    const float y = static_cast<float>(rotation.Yaw) * halfAngleUnitRadians;
    const float r = static_cast<float>(rotation.Roll) * halfAngleUnitRadians;

    const float sp = std::sin(p);
    const float cp = std::cos(p);
    const float sy = std::sin(y);
    const float cy = std::cos(y);
    const float sr = std::sin(r);
    const float cr = std::cos(r);

    Quaternion q;
    q.X = ((cr * sp) * sy) - ((sr * cp) * cy);
    q.Y = (((-cr) * sp) * cy) - ((sr * cp) * sy);
    q.Z = ((cr * cp) * sy) - ((sr * sp) * cy);
    q.W = ((sr * sp) * sy) + ((cr * cp) * cy);
    return q;
}

namespace {

// The vector part of a ⊗ b.
Vector productVectorPart(const Quaternion& a, const Quaternion& b) {
    Vector out;
    out.X = (((a.W * b.X) + (a.X * b.W)) + (a.Y * b.Z)) - (a.Z * b.Y);
    out.Y = (((a.W * b.Y) - (a.X * b.Z)) + (a.Y * b.W)) + (a.Z * b.X);
    out.Z = (((a.W * b.Z) + (a.X * b.Y)) - (a.Y * b.X)) + (a.Z * b.W);
    return out;
}

}  // namespace

Quaternion hamiltonProduct(const Quaternion& a, const Quaternion& b) {
    const Vector v = productVectorPart(a, b);
    const float w = (((a.W * b.W) - (a.X * b.X)) - (a.Y * b.Y)) - (a.Z * b.Z);
    return Quaternion{v.X, v.Y, v.Z, w};
}

Vector rotateVector(const Vector& v, const Quaternion& q) {
    // The zero W of v stays in the sums: it decides the sign of a zero result and carries a
    // non-finite input through.
    const Quaternion asQuaternion{v.X, v.Y, v.Z, 0.0f};
    const Quaternion conjugate{-q.X, -q.Y, -q.Z, q.W};
    const Quaternion p = hamiltonProduct(q, asQuaternion);
    // The scalar part of p ⊗ q* is not needed.
    return productVectorPart(p, conjugate);
}
