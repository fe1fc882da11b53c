#include "camera_rig.h"

#include <algorithm>
#include <cmath>

namespace sandbox {

namespace {

// Radians of turn per pixel of mouse drag.
constexpr float orbitRadiansPerPixel = 0.006f;
// The orbit's height stays this far from straight above or below, radians (about 84 degrees).
constexpr float orbitPitchLimitRadians = 1.47f;

}  // namespace

host::Camera CameraRig::camera(CameraMode mode, int width, int height, Vector car) const {
    host::Camera camera;
    camera.width = width;
    camera.height = height;
    if (mode == CameraMode::Chase) {
        camera.eye = car + (chaseEye - holdPoint);
        camera.target = car + (chaseTarget - holdPoint);
        return camera;
    }
    const float across = std::cos(pitchRadians_) * distance_;
    camera.target = car;
    camera.eye = {car.X + across * std::cos(yawRadians_), car.Y + across * std::sin(yawRadians_),
                  car.Z + std::sin(pitchRadians_) * distance_};
    return camera;
}

void CameraRig::orbitBy(float rightPixels, float downPixels) {
    // The game's world is left-handed: seen from above, a larger yaw turns clockwise, so the eye
    // moving to the camera's right is a smaller one.
    yawRadians_ -= rightPixels * orbitRadiansPerPixel;
    pitchRadians_ =
        std::clamp(pitchRadians_ + downPixels * orbitRadiansPerPixel, -orbitPitchLimitRadians, orbitPitchLimitRadians);
}

void CameraRig::resetOrbit() {
    const Vector fromCar = chaseEye - holdPoint;
    distance_ = std::sqrt(dot(fromCar, fromCar));
    yawRadians_ = std::atan2(fromCar.Y, fromCar.X);
    pitchRadians_ = std::asin(fromCar.Z / distance_);
}

}  // namespace sandbox
