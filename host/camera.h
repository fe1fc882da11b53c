// The view of the world that the host's canvas projects through and the sandbox draws with.
#pragma once

#include <pluginsdk.h>

#include <array>

namespace host {

// A pinhole camera looking from `eye` at `target`, world +Z up. The one definition of the view:
// the canvas's Project and the sandbox's OpenGL drawing both go through it.
// A host knows no point of interest of its own: whoever shows a scene sets the camera on it (see
// lookingAt); until then it looks at the world's origin.
struct Camera {
    // Where the eye of lookingAt stands from its target: toward +Y and above.
    static constexpr Vector viewOffset = {0.0f, 300.0f, 100.0f};

    Vector eye = viewOffset;
    Vector target = {0.0f, 0.0f, 0.0f};
    float horizontalFovDegrees = 90.0f;
    int width = 1280;
    int height = 720;

    // A world point in the camera's frame: to the right, up, and ahead (depth) of the eye.
    struct ViewPoint {
        float right, up, depth;
    };
    ViewPoint view(Vector world) const;
    // The screen point of a point in the camera's frame; the depth must not be 0.
    Vector2F screen(ViewPoint point) const;
    // Screen pixels per world unit at one unit of depth.
    float focalLength() const;

    // The camera's unit axes in world coordinates: to the right, up, and ahead.
    struct Axes {
        Vector right, up, forward;
    };
    Axes axes() const;
    // The OpenGL clip-space matrix (column-major) that puts a world point where screen() puts it,
    // with depths from `nearDepth` to `farDepth` (world units ahead of the eye) kept.
    std::array<float, 16> clipMatrix(float nearDepth, float farDepth) const;

    // A camera on `target` from viewOffset: the headless view of a held car.
    static Camera lookingAt(Vector target);

    // The screen point of a world point. Points behind the camera are mirrored, as a plain
    // projection does; coordinates are clamped to the 32-bit range.
    Vector2 project(Vector world) const;
    // The same with this camera's axes() and focalLength() worked out once by the caller, for
    // many points seen by an unchanged camera.
    Vector2 project(Vector world, const Axes& axes, float focal) const;

    // The same view: every field equal.
    bool sameView(const Camera& other) const;
};

}  // namespace host
