// The host's canvas: it records every call of a frame in order, and projects world points
// through a camera.
#pragma once

#include <pluginsdk.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

struct CanvasCall {
    enum class Kind {
        SetColor,
        SetPosition,
        DrawString,
        DrawLine,
        Project
    };
    Kind kind = Kind::SetColor;
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;  // SetColor
    Vector2F position = {};                                // SetPosition
    std::string text;                                      // DrawString
    float xScale = 0.0f, yScale = 0.0f;
    bool dropShadow = false, wrapText = false;
    Vector2 from = {}, to = {};  // DrawLine; Project's result in `to`
    Vector world = {};           // Project
};

// One line per call, as the sandbox prints them: numbers in their shortest exact form.
std::string describe(const CanvasCall& call);

// A DrawString with the colour and position in force when it was drawn.
struct DrawnText {
    std::string text;
    Vector2F position;
    float xScale, yScale;
    std::uint8_t red, green, blue, alpha;
};

class RecordingCanvas final : public pluginsdk::CanvasBackend {
public:
    Camera camera;

    // Forgets the previous frame's calls.
    void beginFrame();
    const std::vector<CanvasCall>& calls() const { return calls_; }
    std::vector<DrawnText> texts() const;

    void setColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) override;
    void setPosition(Vector2F position) override;
    void drawString(const std::string& text, float xScale, float yScale, bool dropShadow, bool wrapText) override;
    void drawLine(Vector2 from, Vector2 to) override;
    Vector2 project(Vector worldPoint) override;

private:
    // A new call of `kind` at the end of the frame's calls, its other fields at their defaults.
    CanvasCall& record(CanvasCall::Kind kind);

    std::vector<CanvasCall> calls_;
    // The previous frame's texts, kept so that the next frame's reuse their room.
    std::vector<std::string> spareTexts_;
    // The camera the projections were last made with, and its axes and focal length.
    Camera projectedBy_;
    Camera::Axes axes_ = {};
    float focal_ = 0.0f;
    bool projected_ = false;
};

}  // namespace host
