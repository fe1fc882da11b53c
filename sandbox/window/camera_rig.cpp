#include "camera_rig.h"

#include "orientation.h"

#include <algorithm>
#include <cmath>

namespace sandbox {

namespace {

// Radians of turn per pixel of mouse drag.
constexpr float orbitRadiansPerPixel = 0.006f;
// The orbit's height stays this far from straight above or below, radians (about 84 degrees).
constexpr float orbitPitchLimitRadians = 1.47f;
constexpr float pi = 3.14159265f;

float radians(float degrees) { return degrees * pi / 180.0f; }

// The angle from `from` to `to`, the short way round: -pi to pi.
float turnBetween(float from, float to) { return std::remainder(to - from, 2.0f * pi); }

Vector across(float headingRadians) { return Vector{std::cos(headingRadians), std::sin(headingRadians), 0.0f}; }

Vector scaled(Vector v, float s) { return Vector{v.X * s, v.Y * s, v.Z * s}; }

Vector unit(Vector v) {
    const float length = std::sqrt(dot(v, v));
    return length > 0.0f ? scaled(v, 1.0f / length) : Vector{1.0f, 0.0f, 0.0f};
}

// The heading of a direction across the floor, unless it points too nearly straight up or down.
std::optional<float> headingOf(Vector direction, float leastShare) {
    const float length = std::sqrt(dot(direction, direction));
    const float flat = std::hypot(direction.X, direction.Y);
    if (length <= 0.0f || flat < leastShare * length) return std::nullopt;
    return std::atan2(direction.Y, direction.X);
}

std::optional<float> noseHeading(const Rotator& rotation) {
    return headingOf(toVector(rotate(fromRotator(rotation), Vec3{1.0, 0.0, 0.0})), cameraLevelNoseShare);
}

// The ball camera's heading: along the line from the ball through the car, toward the ball.
std::optional<float> ballHeading(const CameraSubject& subject) {
    if (!subject.ball) return std::nullopt;
    return headingOf(*subject.ball - subject.car, cameraBallLineShare);
}

struct View {
    Vector eye;
    Vector ahead;  // unit
};

View viewFrom(const CameraSettings& settings, Vector car, float headingRadians, std::optional<Vector> lookAt) {
    const Vector eye = car - scaled(across(headingRadians), settings.distance) + Vector{0.0f, 0.0f, settings.height};
    if (lookAt) return View{eye, unit(*lookAt - eye)};
    const float angle = radians(settings.angleDegrees);
    return View{eye, scaled(across(headingRadians), std::cos(angle)) + Vector{0.0f, 0.0f, std::sin(angle)}};
}

}  // namespace

void stepFollow(FollowState& state, const CameraSettings& settings, CameraMode mode, const CameraSubject& subject,
                float seconds) {
    if (const std::optional<float> nose = noseHeading(subject.carRotation)) {
        if (!state.placed || settings.stiffness >= cameraRigidStiffness) {
            state.headingRadians = *nose;
        } else {
            const float rate = settings.swivelSpeed * cameraSwivelRatePerUnit / (1.0f - settings.stiffness);
            const float kept = std::exp(-rate * seconds);
            state.headingRadians += turnBetween(state.headingRadians, *nose) * (1.0f - kept);
            state.headingRadians = std::remainder(state.headingRadians, 2.0f * pi);
        }
        state.placed = true;
    }
    if (mode == CameraMode::Orbit) return;
    const float wanted = mode == CameraMode::Ball && ballHeading(subject) ? 1.0f : 0.0f;
    const float most = seconds * settings.transitionSpeed / cameraSwitchSeconds;
    state.ballShare += std::clamp(wanted - state.ballShare, -most, most);
}

host::Camera followCamera(const FollowState& state, const CameraSettings& settings, const CameraSubject& subject,
                          int width, int height) {
    host::Camera camera;
    camera.width = width;
    camera.height = height;
    camera.horizontalFovDegrees = settings.fovDegrees;
    View view = viewFrom(settings, subject.car, state.headingRadians, std::nullopt);
    const std::optional<float> towardBall = ballHeading(subject);
    if (state.ballShare > 0.0f && towardBall) {
        const View ball = viewFrom(settings, subject.car, *towardBall, subject.ball);
        // Eased at both ends, so that a switch starts and settles softly.
        const float t = state.ballShare * state.ballShare * (3.0f - 2.0f * state.ballShare);
        view.eye = view.eye + scaled(ball.eye - view.eye, t);
        view.ahead = unit(view.ahead + scaled(ball.ahead - view.ahead, t));
    }
    camera.eye = view.eye;
    camera.target = view.eye + scaled(view.ahead, settings.distance);
    return camera;
}

host::Camera CameraRig::camera(CameraMode mode, const CameraSettings& settings, int width, int height,
                               const CameraSubject& subject) const {
    if (mode != CameraMode::Orbit) return followCamera(follow_, settings, subject, width, height);
    host::Camera camera;
    camera.width = width;
    camera.height = height;
    camera.horizontalFovDegrees = settings.fovDegrees;
    const float flat = std::cos(pitchRadians_) * distance_;
    const Vector car = subject.car;
    camera.target = car;
    camera.eye = {car.X + flat * std::cos(yawRadians_), car.Y + flat * std::sin(yawRadians_),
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
    const Vector fromCar = orbitStartEye - holdPoint;
    distance_ = std::sqrt(dot(fromCar, fromCar));
    yawRadians_ = std::atan2(fromCar.Y, fromCar.X);
    pitchRadians_ = std::asin(fromCar.Z / distance_);
}

}  // namespace sandbox
