// The host's canvas: it records every call of a frame in order, and projects world points
// through a camera (camera.h).
#pragma once

#include "camera.h"

#include <pluginsdk.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

// One call of a frame; only the fields its kind names are meaningful.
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
    std::span<const CanvasCall> calls() const { return {calls_.data(), used_}; }
    std::vector<DrawnText> texts() const;

    void setColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) override;
    void setPosition(Vector2F position) override;
    void drawString(const std::string& text, float xScale, float yScale, bool dropShadow, bool wrapText) override;
    void drawLine(Vector2 from, Vector2 to) override;
    Vector2 project(Vector worldPoint) override;

private:
    // A new call of `kind` at the end of the frame's calls; the caller sets the fields of its kind.
    CanvasCall& record(CanvasCall::Kind kind);

    // The frame's calls are the first used_; the rest are earlier frames' slots, kept with their
    // texts' room so that a frame records without allocating (a plugin draws much the same each
    // frame).
    std::vector<CanvasCall> calls_;
    std::size_t used_ = 0;
    // The camera the projections were last made with, and its axes and focal length.
    Camera projectedBy_;
    Camera::Axes axes_ = {};
    float focal_ = 0.0f;
    bool projected_ = false;
};

}  // namespace host
