// The car, ball and orbit cameras' own maths, directly: the car camera's swivel after the car's
// turning, and the field of view as the game's slider means it.
#include "camera_rig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using sandbox::CameraMode;
using sandbox::CameraSettings;
using sandbox::CameraSubject;

constexpr float pi = 3.14159265f;
constexpr float tick = 1.0f / 120.0f;

// How far, in radians across the floor, the camera looks off the car's nose: the heading from
// the eye to the car against the nose's heading.
float lookOffNose(const host::Camera& camera, const CameraSubject& subject) {
    const Vector toCar = subject.car - camera.eye;
    const float nose = static_cast<float>(subject.carRotation.Yaw) / 32768.0f * pi;
    return std::remainder(std::atan2(toCar.Y, toCar.X) - nose, 2.0f * pi);
}

TEST(CameraRig, TheCarCameraStaysBehindTheCarsFacingWithinItsSmoothingAsTheCarYawsAHalfTurn) {
    struct Case {
        const char* name;
        float stiffness, swivelSpeed;
    };
    const Case cases[] = {{"the defaults", 0.5f, 2.5f},
                          {"loose and slow", 0.0f, 1.0f},
                          {"stiff and fast", 0.9f, 10.0f},
                          {"rigid", 1.0f, 1.0f}};
    // A half turn of yaw in one second, then held there for six.
    constexpr float yawRate = pi;
    for (const Case& c : cases) {
        CameraSettings settings;
        settings.stiffness = c.stiffness;
        settings.swivelSpeed = c.swivelSpeed;
        const float rate = c.stiffness >= sandbox::cameraRigidStiffness
                               ? INFINITY
                               : c.swivelSpeed * sandbox::cameraSwivelRatePerUnit / (1.0f - c.stiffness);
        // A first-order follower lags a steady turn by the turn rate over its own rate.
        const float mostLag = yawRate / rate;
        sandbox::CameraRig rig;
        CameraSubject subject;
        float largest = 0.0f;
        for (int frame = 0; frame <= 840; ++frame) {
            const float seconds = static_cast<float>(std::min(frame, 120)) * tick;
            subject.carRotation.Yaw = static_cast<int>(std::lround(seconds * yawRate / pi * 32768.0f));
            rig.step(CameraMode::Car, settings, subject, frame == 0 ? 0.0f : tick);
            const host::Camera camera = rig.camera(CameraMode::Car, settings, 1280, 720, subject);
            const float off = lookOffNose(camera, subject);
            largest = std::max(largest, std::fabs(off));
            EXPECT_LE(std::fabs(off), mostLag + 0.01f) << c.name << " at frame " << frame;
            // Always behind the car, at the set distance across the floor and height.
            const Vector fromCar = camera.eye - subject.car;
            EXPECT_NEAR(std::hypot(fromCar.X, fromCar.Y), settings.distance, 0.5f) << c.name;
            EXPECT_NEAR(fromCar.Z, settings.height, 0.01f) << c.name;
        }
        const host::Camera settled = rig.camera(CameraMode::Car, settings, 1280, 720, subject);
        EXPECT_LT(std::fabs(lookOffNose(settled, subject)), 0.01f) << c.name << ": settled behind the nose";
        if (rate < INFINITY) {
            EXPECT_GT(largest, mostLag * 0.5f) << c.name << ": it swivels after the car, not on it";
        }
    }
}

TEST(CameraRig, TheBallCameraStandsBehindTheCarOnTheLineFromTheBallAndLooksAtTheBall) {
    const CameraSettings settings;
    CameraSubject subject;
    subject.ball = holdPoint + Vector{-1500.0f, 800.0f, 300.0f};
    sandbox::CameraRig rig;
    rig.step(CameraMode::Ball, settings, subject, 0.0f);
    for (int frame = 0; frame < 240; ++frame) rig.step(CameraMode::Ball, settings, subject, tick);
    const host::Camera camera = rig.camera(CameraMode::Ball, settings, 1920, 1080, subject);
    const Vector2 ball = camera.project(*subject.ball);
    EXPECT_NEAR(ball.X, 960, 1);
    EXPECT_NEAR(ball.Y, 540, 1);
    const Vector fromBall = subject.car - *subject.ball, fromCar = camera.eye - subject.car;
    EXPECT_NEAR(std::remainder(std::atan2(fromCar.Y, fromCar.X) - std::atan2(fromBall.Y, fromBall.X), 2.0f * pi), 0.0f,
                1e-4f);
}

TEST(CameraRig, TheSwitchToTheBallCameraTakesItsTimeAtTheTransitionSpeed) {
    struct Case {
        float transitionSpeed;
        int framesToSwitch;
    };
    for (const Case& c : {Case{1.0f, 60}, Case{2.0f, 30}}) {
        CameraSettings settings;
        settings.transitionSpeed = c.transitionSpeed;
        CameraSubject subject;
        subject.ball = holdPoint + Vector{-1500.0f, 800.0f, 300.0f};
        sandbox::CameraRig rig;
        rig.step(CameraMode::Car, settings, subject, 0.0f);
        const host::Camera car = rig.camera(CameraMode::Car, settings, 1280, 720, subject);
        for (int frame = 1; frame <= c.framesToSwitch; ++frame) {
            rig.step(CameraMode::Ball, settings, subject, tick);
            const host::Camera now = rig.camera(CameraMode::Ball, settings, 1280, 720, subject);
            const Vector2 ball = now.project(*subject.ball);
            const bool centred = std::abs(ball.X - 640) <= 1 && std::abs(ball.Y - 360) <= 1;
            // Under way for its first three quarters; done on its last frame.
            if (frame * 4 < c.framesToSwitch * 3) {
                EXPECT_FALSE(centred) << c.transitionSpeed << ", frame " << frame;
            } else if (frame == c.framesToSwitch) {
                EXPECT_TRUE(centred) << c.transitionSpeed << ": switched";
            }
        }
        EXPECT_FALSE(car.sameView(rig.camera(CameraMode::Ball, settings, 1280, 720, subject)));
    }
}

TEST(CameraRig, AWiderFieldOfViewShowsTheSameWorldPointNearerTheCentreAndSpansTheWidthAtAnyShape) {
    const Vector point = holdPoint + Vector{300.0f, -100.0f, 80.0f};
    struct Shape {
        int width, height;
    };
    for (const Shape shape : {Shape{1920, 1080}, Shape{1280, 720}, Shape{800, 600}, Shape{600, 1000}}) {
        float lastDistance = INFINITY;
        for (const float fov : {60.0f, 75.0f, 90.0f, 110.0f}) {
            CameraSettings settings;
            settings.fovDegrees = fov;
            const host::Camera camera =
                sandbox::CameraRig().camera(CameraMode::Orbit, settings, shape.width, shape.height, CameraSubject{});
            const Vector2 at = camera.project(point);
            const float distance = std::hypot(static_cast<float>(at.X) - static_cast<float>(shape.width) / 2.0f,
                                              static_cast<float>(at.Y) - static_cast<float>(shape.height) / 2.0f);
            EXPECT_LT(distance, lastDistance) << fov << " degrees at " << shape.width << "x" << shape.height;
            lastDistance = distance;
            // A point half the field of view to the side of straight ahead lands on the edge.
            const host::Camera::Axes axes = camera.axes();
            const float half = fov * 0.5f * pi / 180.0f;
            const Vector edge = camera.eye + Vector{axes.forward.X * std::cos(half) + axes.right.X * std::sin(half),
                                                    axes.forward.Y * std::cos(half) + axes.right.Y * std::sin(half),
                                                    axes.forward.Z * std::cos(half) + axes.right.Z * std::sin(half)};
            EXPECT_NEAR(camera.project(edge).X, shape.width, 1) << fov << " degrees at " << shape.width;
        }
    }
}

}  // namespace
