// The window's three views: the car camera (the default), behind the car along its facing and
// swivelling after it; the ball camera, behind the car on the line from the ball and looking at the
// ball; and an orbit camera turned with the mouse. Each gives a host::Camera, which the canvas's
// Project and the OpenGL drawing share.
#pragma once

#include "camera.h"
#include "camera_values.h"
#include "game_values.h"
#include "scene_values.h"

#include <pluginsdk.h>
#include <vector_arithmetic.h>

#include <optional>

namespace sandbox {

// Where the orbit camera starts: behind and above the held car, toward +Y. World units. It keeps
// this offset from the car wherever the car is (before the training holds it, on the floor).
inline constexpr Vector orbitStartEye = holdPoint + Vector{220.0f, 400.0f, 170.0f};

// Where the window puts the car when it opens, if the game left it where the ball is (its first
// view would show only the ball): on the floor below the point the training holds it at, so that
// the view shows it, and the ball ahead of it.
inline constexpr Vector firstViewCarSpot = {holdPoint.X, holdPoint.Y, host::carRestHeight};

enum class CameraMode {
    Car,
    Ball,
    Orbit
};

// What the car and ball cameras follow: the car, and the ball where there is one.
struct CameraSubject {
    Vector car = holdPoint;
    Rotator carRotation = {};
    std::optional<Vector> ball;
};

// The state the car and ball cameras carry from frame to frame (stepped by stepFollow): the car
// camera's heading, and how far the view has gone over from the car camera to the ball camera.
struct FollowState {
    bool placed = false;       // the heading has been set on a car
    float headingRadians = 0;  // the direction the car camera looks across the floor
    float ballShare = 0;       // 0: the car camera's view, 1: the ball camera's
};

// Moves the state on by `seconds` of game time toward the view of `mode` on the subject: the
// heading swivels after the car's, the share toward 1 in the ball camera (while there is a ball).
void stepFollow(FollowState& state, const CameraSettings& settings, CameraMode mode, const CameraSubject& subject,
                float seconds);
// The car and ball cameras' view on the subject, for a drawable of that size in pixels.
host::Camera followCamera(const FollowState& state, const CameraSettings& settings, const CameraSubject& subject,
                          int width, int height);

class CameraRig {
public:
    CameraRig() { resetOrbit(); }

    // Moves the car and ball cameras on by `seconds` of game time.
    void step(CameraMode mode, const CameraSettings& settings, const CameraSubject& subject, float seconds) {
        stepFollow(follow_, settings, mode, subject, seconds);
    }
    // The camera for a drawable of that size in pixels, on the subject.
    host::Camera camera(CameraMode mode, const CameraSettings& settings, int width, int height,
                        const CameraSubject& subject) const;

    // Turns the orbit camera by a mouse drag of that many pixels (right: around to the right;
    // down: from higher up). Its height stays short of straight above or below.
    void orbitBy(float rightPixels, float downPixels);
    // Back to where the orbit starts: orbitStartEye, looking at the car itself.
    void resetOrbit();

private:
    FollowState follow_;
    float yawRadians_ = 0.0f;
    float pitchRadians_ = 0.0f;
    float distance_ = 0.0f;
};

}  // namespace sandbox
