#include "label_placement.h"

#include "orientation.h"
#include "scene_meshes.h"

#include "display_output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace sandbox {

namespace {

// Pixels between the card and the car, and between the card and the view's edges.
constexpr float carGapPixels = 6.0f;
constexpr float edgeGapPixels = 2.0f;
// Pixels the arrow's head is taken wider on each side: its lines' width and some air.
constexpr float arrowHeadPaddingPixels = 8.0f;
// How far along the barbs, from the tip toward the rear corners, the head reaches.
constexpr float barbShare = 0.25f;
// Nearer the eye than this, in world units, a point is taken as behind it.
constexpr float nearestDepth = 1.0f;

struct Direction {
    int x, y;  // -1, 0 or 1: left or right, up or down
};

// The eight places around the car; between two as far from the arrow's head, the earlier is
// taken: above before below, right before left.
constexpr std::array<Direction, 8> places = {{
    {1, -1},
    {-1, -1},
    {0, -1},
    {1, 0},
    {-1, 0},
    {1, 1},
    {-1, 1},
    {0, 1},
}};

ScreenBox pointBox(float x, float y) { return {x, y, x, y}; }

ScreenBox including(ScreenBox box, float x, float y) { return enclosing(box, pointBox(x, y)); }

float centreX(const ScreenBox& box) { return (box.left + box.right) * 0.5f; }
float centreY(const ScreenBox& box) { return (box.top + box.bottom) * 0.5f; }

// One coordinate of the card's corner: after the car's far end, before its near end or centred
// on it, then moved inside the view's span.
float along(int direction, float low, float high, float size, float viewLow, float viewHigh) {
    float at = (low + high - size) * 0.5f;
    if (direction > 0) at = high + carGapPixels;
    if (direction < 0) at = low - carGapPixels - size;
    const float first = viewLow + edgeGapPixels;
    return std::max(first, std::min(at, viewHigh - edgeGapPixels - size));
}

ScreenBox cardAt(const LabelSurroundings& around, Direction place, float width, float height) {
    const float left = along(place.x, around.car.left, around.car.right, width, around.view.left, around.view.right);
    const float top = along(place.y, around.car.top, around.car.bottom, height, around.view.top, around.view.bottom);
    return {left, top, left + width, top + height};
}

// How well a place lies away from the arrow's head: the cosine between the two directions.
float awayFromHead(const LabelSurroundings& around, Direction place) {
    float awayX = 1.0f, awayY = -1.0f;  // above and right, where no arrow is
    if (around.arrowHead) {
        const float dx = centreX(around.car) - centreX(*around.arrowHead);
        const float dy = centreY(around.car) - centreY(*around.arrowHead);
        if (dx != 0.0f || dy != 0.0f) std::tie(awayX, awayY) = std::pair(dx, dy);
    }
    const auto x = static_cast<float>(place.x), y = static_cast<float>(place.y);
    return (x * awayX + y * awayY) / (std::sqrt(x * x + y * y) * std::sqrt(awayX * awayX + awayY * awayY));
}

}  // namespace

float sharedArea(const ScreenBox& a, const ScreenBox& b) {
    const float width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const float height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0.0f && height > 0.0f ? width * height : 0.0f;
}

ScreenBox enclosing(const ScreenBox& a, const ScreenBox& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

ScreenBox placeLabel(const LabelSurroundings& around, float width, float height) {
    std::array<Direction, places.size()> order = places;
    std::stable_sort(order.begin(), order.end(),
                     [&around](Direction a, Direction b) { return awayFromHead(around, a) > awayFromHead(around, b); });
    ScreenBox best{};
    float bestCovered = 0.0f, bestCards = 0.0f;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const ScreenBox card = cardAt(around, order[i], width, height);
        float covered = sharedArea(card, around.car);
        if (around.arrowHead) covered += sharedArea(card, *around.arrowHead);
        float cards = 0.0f;
        for (const ScreenBox& other : around.cards) cards += sharedArea(card, other);
        if (i == 0 || covered < bestCovered || (covered == bestCovered && cards < bestCards)) {
            best = card;
            bestCovered = covered;
            bestCards = cards;
        }
    }
    return best;
}

std::optional<ScreenBox> carScreenBox(const host::Camera& camera, Vector location, const Rotator& rotation) {
    const Quat orientation = fromRotator(rotation);
    const Vec3 centre = toVec3(location);
    std::optional<ScreenBox> box;
    for (const float length : {-0.5f * carLength, 0.5f * carLength}) {
        for (const float width : {-0.5f * carWidth, 0.5f * carWidth}) {
            for (const float height : {-0.5f * carHeight, 0.5f * carHeight}) {
                const Vec3 offset{static_cast<double>(length), static_cast<double>(width), static_cast<double>(height)};
                const Vector corner = toVector(centre + rotate(orientation, offset));
                const host::Camera::ViewPoint seen = camera.view(corner);
                if (seen.depth < nearestDepth) return std::nullopt;
                const Vector2F at = camera.screen(seen);
                box = box ? including(*box, at.X, at.Y) : pointBox(at.X, at.Y);
            }
        }
    }
    return box;
}

std::optional<ScreenBox> arrowHeadBox(std::span<const host::CanvasCall> calls) {
    std::vector<Vector2F> projected;
    projected.reserve(projectedArrowPoints);
    for (const host::CanvasCall& call : calls) {
        if (call.kind != host::CanvasCall::Kind::Project) continue;
        projected.push_back({static_cast<float>(call.to.X), static_cast<float>(call.to.Y)});
        if (projected.size() == projectedArrowPoints) break;
    }
    if (projected.size() < projectedArrowPoints) return std::nullopt;
    const Vector2F tip = projected[projectedTip];
    ScreenBox head = pointBox(tip.X, tip.Y);
    for (const std::size_t mark : {projectedWheelMark, projectedSideLeft, projectedSideRight})
        head = including(head, projected[mark].X, projected[mark].Y);
    for (const std::size_t corner : {projectedRearLeft, projectedRearRight}) {
        head = including(head, tip.X + (projected[corner].X - tip.X) * barbShare,
                         tip.Y + (projected[corner].Y - tip.Y) * barbShare);
    }
    return ScreenBox{head.left - arrowHeadPaddingPixels, head.top - arrowHeadPaddingPixels,
                     head.right + arrowHeadPaddingPixels, head.bottom + arrowHeadPaddingPixels};
}

}  // namespace sandbox
