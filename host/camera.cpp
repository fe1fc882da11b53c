#include "camera.h"

#include <vector_arithmetic.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace host {

namespace {

Vector normalised(Vector v) {
    const float length = std::sqrt(dot(v, v));
    return length > 0.0f ? Vector{v.X / length, v.Y / length, v.Z / length} : Vector{1.0f, 0.0f, 0.0f};
}

std::int32_t toPixel(float value) {
    if (std::isnan(value)) return 0;
    return static_cast<std::int32_t>(std::clamp(value, -2147483520.0f, 2147483520.0f));
}

}  // namespace

Camera Camera::lookingAt(Vector target) {
    Camera camera;
    camera.eye = target + viewOffset;
    camera.target = target;
    return camera;
}

Camera::Axes Camera::axes() const {
    const Vector forward = normalised(target - eye);
    // The game's world is left-handed: looking along +X, +Y lies to the right.
    const Vector right = normalised(Vector{-forward.Y, forward.X, 0.0f});
    const Vector up = {forward.Y * right.Z - forward.Z * right.Y, forward.Z * right.X - forward.X * right.Z,
                       forward.X * right.Y - forward.Y * right.X};
    return Axes{right, up, forward};
}

namespace {

Camera::ViewPoint viewWith(const Camera::Axes& a, Vector eye, Vector world) {
    const Vector offset = world - eye;
    return Camera::ViewPoint{dot(offset, a.right), dot(offset, a.up), dot(offset, a.forward)};
}

Vector2F screenWith(const Camera& camera, float focal, Camera::ViewPoint point) {
    return Vector2F{static_cast<float>(camera.width) * 0.5f + focal * point.right / point.depth,
                    static_cast<float>(camera.height) * 0.5f - focal * point.up / point.depth};
}

}  // namespace

Camera::ViewPoint Camera::view(Vector world) const { return viewWith(axes(), eye, world); }

std::array<float, 16> Camera::clipMatrix(float nearDepth, float farDepth) const {
    // Clip x and y are the view's right and up scaled as screen() scales them, w is the depth, so
    // the division by w lands on the same pixel; z maps near..far onto -1..1.
    const Axes a = axes();
    const float focal = focalLength();
    const float xScale = focal / (static_cast<float>(width) * 0.5f);
    const float yScale = focal / (static_cast<float>(height) * 0.5f);
    const float zScale = (farDepth + nearDepth) / (farDepth - nearDepth);
    const float zOffset = -2.0f * farDepth * nearDepth / (farDepth - nearDepth);
    const float rows[4][4] = {
        {xScale * a.right.X, xScale * a.right.Y, xScale * a.right.Z, -xScale * dot(a.right, eye)},
        {yScale * a.up.X, yScale * a.up.Y, yScale * a.up.Z, -yScale * dot(a.up, eye)},
        {zScale * a.forward.X, zScale * a.forward.Y, zScale * a.forward.Z, -zScale * dot(a.forward, eye) + zOffset},
        {a.forward.X, a.forward.Y, a.forward.Z, -dot(a.forward, eye)},
    };
    std::array<float, 16> columnMajor{};
    for (std::size_t row = 0; row < 4; ++row) {
        for (std::size_t column = 0; column < 4; ++column) columnMajor[column * 4 + row] = rows[row][column];
    }
    return columnMajor;
}

float Camera::focalLength() const {
    return (static_cast<float>(width) * 0.5f) / std::tan(horizontalFovDegrees * 0.5f * 3.14159265f / 180.0f);
}

Vector2F Camera::screen(ViewPoint point) const { return screenWith(*this, focalLength(), point); }

Vector2 Camera::project(Vector world) const { return project(world, axes(), focalLength()); }

Vector2 Camera::project(Vector world, const Axes& a, float focal) const {
    ViewPoint point = viewWith(a, eye, world);
    if (std::fabs(point.depth) < 1e-3f) point.depth = 1e-3f;
    const Vector2F at = screenWith(*this, focal, point);
    return Vector2{toPixel(at.X), toPixel(at.Y)};
}

bool Camera::sameView(const Camera& other) const {
    return eye.X == other.eye.X && eye.Y == other.eye.Y && eye.Z == other.eye.Z && target.X == other.target.X &&
           target.Y == other.target.Y && target.Z == other.target.Z &&
           horizontalFovDegrees == other.horizontalFovDegrees && width == other.width && height == other.height;
}

}  // namespace host
