// Where a card of text goes beside the car on screen: next to the car, never over it, over the
// head of the arrow the plugin draws, or past the view's edges, and clear of the other cards drawn
// beside the car where there is room for that. It goes on the side of the car away from the
// arrow's head, or the nearest side to that which is clear.
#pragma once

#include "camera.h"
#include "recording_canvas.h"

#include <pluginsdk.h>

#include <optional>
#include <span>
#include <vector>

namespace sandbox {

// A rectangle of screen pixels: x to the right, y down.
struct ScreenBox {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    float width() const { return right - left; }
    float height() const { return bottom - top; }
};

// The area two boxes share; 0 when they only touch or lie apart.
float sharedArea(const ScreenBox& a, const ScreenBox& b);
// The smallest box that holds both.
ScreenBox enclosing(const ScreenBox& a, const ScreenBox& b);

// What the card is placed among.
struct LabelSurroundings {
    ScreenBox view;                      // the view's pixels
    ScreenBox car;                       // the car (and its ghost) on screen: never covered
    std::optional<ScreenBox> arrowHead;  // the arrow's head: never covered; nothing when none is drawn
    std::vector<ScreenBox> cards;        // other cards: kept clear of where the car and arrow leave room
};

// The box of a card `width` × `height` pixels beside the car: of the eight places around the car
// (its sides and corners, a few pixels off), moved inside the view where one sticks out, the first
// that covers neither the car nor the arrow's head, then none of the other cards, taking the
// places in order from the one opposite the arrow's head (above and right of the car when there
// is no arrow; of two as far from it, the upper, then the right one). Where every place covers something, the one that
// covers least of the car and the arrow's head.
ScreenBox placeLabel(const LabelSurroundings& around, float width, float height);

// The car's hitbox at `location` turned by `rotation`, on screen through `camera`: the box of its
// corners; nothing when a corner lies at or behind the eye.
std::optional<ScreenBox> carScreenBox(const host::Camera& camera, Vector location, const Rotator& rotation);

// The head of the arrow the plugin drew in a frame, read off the frame's first projections
// (display_output.h): its tip, the wheel mark and side marks there and the start of its barbs, a
// few pixels wider; nothing when the frame drew no arrow.
std::optional<ScreenBox> arrowHeadBox(std::span<const host::CanvasCall> calls);

}  // namespace sandbox
