#include "recording_canvas.h"

#include <fmt/format.h>

#include <cstdint>
#include <utility>

namespace host {

std::string describe(const CanvasCall& call) {
    switch (call.kind) {
        case CanvasCall::Kind::SetColor:
            return fmt::format("SetColor {} {} {} {}", call.red, call.green, call.blue, call.alpha);
        case CanvasCall::Kind::SetPosition:
            return fmt::format("SetPosition {} {}", call.position.X, call.position.Y);
        case CanvasCall::Kind::DrawString:
            return fmt::format("DrawString \"{}\" {} {} {} {}", call.text, call.xScale, call.yScale,
                               call.dropShadow ? 1 : 0, call.wrapText ? 1 : 0);
        case CanvasCall::Kind::DrawLine:
            return fmt::format("DrawLine {} {} {} {}", call.from.X, call.from.Y, call.to.X, call.to.Y);
        case CanvasCall::Kind::Project:
            return fmt::format("Project {} {} {} -> {} {}", call.world.X, call.world.Y, call.world.Z, call.to.X,
                               call.to.Y);
    }
    return {};
}

std::vector<DrawnText> RecordingCanvas::texts() const {
    std::vector<DrawnText> out;
    CanvasCall colour;
    Vector2F position{};
    for (const CanvasCall& call : calls()) {
        if (call.kind == CanvasCall::Kind::SetColor) colour = call;
        if (call.kind == CanvasCall::Kind::SetPosition) position = call.position;
        if (call.kind == CanvasCall::Kind::DrawString) {
            out.push_back(DrawnText{call.text, position, call.xScale, call.yScale, colour.red, colour.green,
                                    colour.blue, colour.alpha});
        }
    }
    return out;
}

void RecordingCanvas::beginFrame() { used_ = 0; }

CanvasCall& RecordingCanvas::record(CanvasCall::Kind kind) {
    if (used_ == calls_.size()) calls_.emplace_back();
    CanvasCall& call = calls_[used_++];
    call.kind = kind;
    return call;
}

void RecordingCanvas::setColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    CanvasCall& call = record(CanvasCall::Kind::SetColor);
    call.red = red;
    call.green = green;
    call.blue = blue;
    call.alpha = alpha;
}

void RecordingCanvas::setPosition(Vector2F position) { record(CanvasCall::Kind::SetPosition).position = position; }

void RecordingCanvas::drawString(const std::string& text, float xScale, float yScale, bool dropShadow, bool wrapText) {
    CanvasCall& call = record(CanvasCall::Kind::DrawString);
    call.text.assign(text);
    call.xScale = xScale;
    call.yScale = yScale;
    call.dropShadow = dropShadow;
    call.wrapText = wrapText;
}

void RecordingCanvas::drawLine(Vector2 from, Vector2 to) {
    CanvasCall& call = record(CanvasCall::Kind::DrawLine);
    call.from = from;
    call.to = to;
}

Vector2 RecordingCanvas::project(Vector worldPoint) {
    if (!projected_ || !camera.sameView(projectedBy_)) {
        projectedBy_ = camera;
        axes_ = camera.axes();
        focal_ = camera.focalLength();
        projected_ = true;
    }
    CanvasCall& call = record(CanvasCall::Kind::Project);
    call.world = worldPoint;
    call.to = camera.project(worldPoint, axes_, focal_);
    return call.to;
}

}  // namespace host
