#include "orientation.h"

#include "own_trigonometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace sandbox {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalised(Vec3 a) {
    const double l = length(a);
    return l > 0.0 ? a * (1.0 / l) : Vec3{1.0, 0.0, 0.0};
}

Quat operator*(Quat a, Quat b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Quat conjugate(Quat q) { return {q.w, -q.x, -q.y, -q.z}; }

Quat normalised(Quat q) {
    const double l = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return l > 0.0 ? Quat{q.w / l, q.x / l, q.y / l, q.z / l} : Quat{};
}

Vec3 rotate(Quat q, Vec3 v) {
    const Quat r = q * Quat{0.0, v.x, v.y, v.z} * conjugate(q);
    return {r.x, r.y, r.z};
}

double angleBetween(Quat a, Quat b) {
    const Quat turn = conjugate(a) * b;
    return 2.0 * trig::atan2(length(Vec3{turn.x, turn.y, turn.z}), std::fabs(turn.w));
}

Quat fromAxisAngle(Vec3 axis, double angle) {
    const double s = trig::sin(angle * 0.5);
    return {trig::cos(angle * 0.5), axis.x * s, axis.y * s, axis.z * s};
}

Quat fromAxes(Vec3 nose, Vec3 right, Vec3 roof) {
    // Columns of the rotation matrix: nose, right, roof.
    const double m00 = nose.x, m10 = nose.y, m20 = nose.z;
    const double m01 = right.x, m11 = right.y, m21 = right.z;
    const double m02 = roof.x, m12 = roof.y, m22 = roof.z;
    const double trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {0.25 * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        q = {(m21 - m12) / s, 0.25 * s, (m01 + m10) / s, (m02 + m20) / s};
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        q = {(m02 - m20) / s, (m01 + m10) / s, 0.25 * s, (m12 + m21) / s};
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25 * s};
    }
    return normalised(q);
}

namespace {

constexpr double radiansPerUnit = std::numbers::pi / 32768.0;

std::int32_t toUnits(double radians) {
    const long units = std::lround(radians / radiansPerUnit);
    // Wrap into one turn, -32768 to 32767.
    const long wrapped = ((units + 32768) % 65536 + 65536) % 65536 - 32768;
    return static_cast<std::int32_t>(wrapped);
}

}  // namespace

Quat fromRotator(const Rotator& rotation) {
    // Positive pitch lifts the nose toward +Z and positive roll tilts the roof toward +Y: both are
    // negative turns about their axes in right-handed terms; positive yaw is a positive turn.
    // Negated as doubles: the negation of the most negative 32-bit unit count has no int.
    const Quat yaw = fromAxisAngle({0, 0, 1}, rotation.Yaw * radiansPerUnit);
    const Quat pitch = fromAxisAngle({0, 1, 0}, -static_cast<double>(rotation.Pitch) * radiansPerUnit);
    const Quat roll = fromAxisAngle({1, 0, 0}, -static_cast<double>(rotation.Roll) * radiansPerUnit);
    return yaw * pitch * roll;
}

Rotator toRotator(Quat q) {
    const Vec3 nose = rotate(q, {1, 0, 0});
    const Vec3 roof = rotate(q, {0, 0, 1});
    const double pitch = trig::asin(std::clamp(nose.z, -1.0, 1.0));
    const double yaw = trig::atan2(nose.y, nose.x);
    // The roof measured against the body's right and up axes before roll.
    const Vec3 right = {-trig::sin(yaw), trig::cos(yaw), 0.0};
    const Vec3 up = {-trig::sin(pitch) * trig::cos(yaw), -trig::sin(pitch) * trig::sin(yaw), trig::cos(pitch)};
    const double roll = trig::atan2(dot(roof, right), dot(roof, up));
    return Rotator{toUnits(pitch), toUnits(yaw), toUnits(roll)};
}

Vec3 toVec3(const Vector& v) { return {static_cast<double>(v.X), static_cast<double>(v.Y), static_cast<double>(v.Z)}; }
Vector toVector(const Vec3& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

}  // namespace sandbox
