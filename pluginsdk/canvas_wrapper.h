// One frame's drawing surface on the game view, handed to drawables.
#pragma once

#include "backend.h"

#include <cstdint>
#include <string>

class CanvasWrapper {
public:
    CanvasWrapper() = default;
    explicit CanvasWrapper(pluginsdk::CanvasBackend* backend) : backend_(backend) {}

    explicit operator bool() const { return backend_ != nullptr; }

    // Colour of the lines and texts that follow.
    void SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) const {
        if (backend_) backend_->setColor(red, green, blue, alpha);
    }
    // Where the next text starts, in screen pixels.
    void SetPosition(Vector2F position) const {
        if (backend_) backend_->setPosition(position);
    }
    void DrawString(const std::string& text, float xScale, float yScale, bool dropShadow, bool wrapText) const {
        if (backend_) backend_->drawString(text, xScale, yScale, dropShadow, wrapText);
    }
    void DrawLine(Vector2 from, Vector2 to) const {
        if (backend_) backend_->drawLine(from, to);
    }
    // The screen point of a world point. Points behind the camera give a point anyway.
    Vector2 Project(Vector worldPoint) const { return backend_ ? backend_->project(worldPoint) : Vector2{}; }

private:
    pluginsdk::CanvasBackend* backend_ = nullptr;
};
