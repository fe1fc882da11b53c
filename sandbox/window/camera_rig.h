// The window's two views of the held car: the fixed chase camera (the default) and an orbit
// camera turned with the mouse. Both give a host::Camera, which the canvas's Project and the
// OpenGL drawing share.
#pragma once

#include "camera.h"
#include "game_values.h"
#include "scene_values.h"

#include <pluginsdk.h>
#include <vector_arithmetic.h>

namespace sandbox {

// The chase camera: behind and above the held car, looking a little to its right so that the
// car stands left of the host's windows. World units. It keeps these offsets from the car wherever
// the car is (before the training holds it, on the floor).
inline constexpr Vector chaseEye = holdPoint + Vector{220.0f, 400.0f, 170.0f};
inline constexpr Vector chaseTarget = holdPoint + Vector{220.0f, 0.0f, 0.0f};

// Where the window puts the car when it opens, if the game left it where the ball is (its first
// view would show only the ball): on the floor below the point the training holds it at, so that
// the view shows it, and the ball ahead of it.
inline constexpr Vector firstViewCarSpot = {holdPoint.X, holdPoint.Y, host::carRestHeight};

enum class CameraMode {
    Chase,
    Orbit
};

class CameraRig {
public:
    CameraRig() { resetOrbit(); }

    // The camera for a drawable of that size in pixels, on the car at `car` (the held car's spot
    // while the training runs).
    host::Camera camera(CameraMode mode, int width, int height, Vector car = holdPoint) const;

    // Turns the orbit camera by a mouse drag of that many pixels (right: around to the right;
    // down: from higher up). Its height stays short of straight above or below.
    void orbitBy(float rightPixels, float downPixels);
    // Back to where the orbit starts: the chase camera's eye, looking at the car itself.
    void resetOrbit();

private:
    float yawRadians_ = 0.0f;
    float pitchRadians_ = 0.0f;
    float distance_ = 0.0f;
};

}  // namespace sandbox
