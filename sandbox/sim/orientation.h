// Double-precision rotation arithmetic for the sandbox's own simulation, in the same conventions
// as the plugin: body +X the nose, +Z the roof, a quaternion taking body directions to the world.
#pragma once

#include <pluginsdk.h>

namespace sandbox {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

struct Quat {
    double w = 1.0, x = 0.0, y = 0.0, z = 0.0;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, double s);
double dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
double length(Vec3 a);
Vec3 normalised(Vec3 a);

Quat operator*(Quat a, Quat b);  // Hamilton product
Quat conjugate(Quat q);
Quat normalised(Quat q);
Vec3 rotate(Quat q, Vec3 v);
// The angle of the turn from one orientation to the other, radians, 0 to pi.
double angleBetween(Quat a, Quat b);
// The rotation by `angle` radians about a unit axis, right-handed.
Quat fromAxisAngle(Vec3 axis, double angle);
// The rotation whose body axes land on these world directions (orthonormal, right-handed).
Quat fromAxes(Vec3 nose, Vec3 right, Vec3 roof);

// The game's rotation units and back: roll first, then pitch, then yaw, as the plugin converts
// them. toRotator rounds to the nearest unit and wraps into -32768 to 32767.
Quat fromRotator(const Rotator& rotation);
Rotator toRotator(Quat q);

Vec3 toVec3(const Vector& v);
Vector toVector(const Vec3& v);

}  // namespace sandbox
