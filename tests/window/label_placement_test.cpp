// Where the split's card goes beside the car: the placement on its own, over a table of views
// (the arrow's head on each side of the car, the car at the view's edges, another card in the
// way), and the car's and the arrow's boxes on screen as the window takes them.
#include "label_placement.h"

#include "display_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sandbox::ScreenBox;

// Where the card lies from the car: wholly to one side of it (a corner place is on two).
enum class Side {
    Left,
    Right,
    Above,
    Below,
    AboveRight,
};

bool lies(const ScreenBox& card, const ScreenBox& car, Side side) {
    switch (side) {
        case Side::Left:
            return card.right <= car.left;
        case Side::Right:
            return card.left >= car.right;
        case Side::Above:
            return card.bottom <= car.top;
        case Side::Below:
            return card.top >= car.bottom;
        case Side::AboveRight:
            return card.bottom <= car.top && card.left >= car.right;
    }
    return false;
}

// A box of `width` × `height` around a centre.
ScreenBox around(float x, float y, float width, float height) {
    return {x - width / 2, y - height / 2, x + width / 2, y + height / 2};
}

bool inside(const ScreenBox& inner, const ScreenBox& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST(LabelPlacement, TheCardLiesAwayFromTheArrowsHeadInsideTheViewCoveringNeitherItNorTheCar) {
    const ScreenBox view{0, 0, 1280, 720};
    const ScreenBox car = around(640, 400, 200, 160);
    constexpr float width = 180, height = 22;
    const struct {
        std::string name;
        ScreenBox car;
        std::optional<ScreenBox> head;
        std::vector<ScreenBox> cards;
        Side side;
    } cases[] = {
        {"head right", car, around(800, 400, 40, 40), {}, Side::Left},
        {"head left", car, around(480, 400, 40, 40), {}, Side::Right},
        {"head above", car, around(640, 260, 40, 40), {}, Side::Below},
        {"head below", car, around(640, 540, 40, 40), {}, Side::Above},
        {"head above right, over the old place", car, around(780, 300, 60, 60), {}, Side::Below},
        {"no arrow", car, std::nullopt, {}, Side::AboveRight},
        {"head right, the car at the left edge", around(120, 400, 200, 160), around(280, 400, 40, 40), {}, Side::Above},
        {"head left, the car at the right edge",
         around(1160, 400, 200, 160),
         around(1000, 400, 40, 40),
         {},
         Side::Above},
        {"head below, the car at the top edge", around(640, 80, 200, 160), around(640, 220, 40, 40), {}, Side::Right},
        {"head above, the car at the bottom edge",
         around(640, 640, 200, 160),
         around(640, 500, 40, 40),
         {},
         Side::Right},
        {"head right, the car in the top left corner",
         around(100, 80, 200, 160),
         around(260, 80, 40, 40),
         {},
         Side::Below},
        {"head right, another card left of the car",
         car,
         around(800, 400, 40, 40),
         {around(440, 400, 200, 200)},
         Side::Above},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenBox card = sandbox::placeLabel({view, c.car, c.head, c.cards}, width, height);
        EXPECT_FLOAT_EQ(card.width(), width);
        EXPECT_FLOAT_EQ(card.height(), height);
        EXPECT_TRUE(inside(card, view)) << card.left << " " << card.top;
        EXPECT_EQ(sandbox::sharedArea(card, c.car), 0.0f) << card.left << " " << card.top;
        if (c.head) {
            EXPECT_EQ(sandbox::sharedArea(card, *c.head), 0.0f) << card.left << " " << card.top;
        }
        for (const ScreenBox& other : c.cards) EXPECT_EQ(sandbox::sharedArea(card, other), 0.0f);
        EXPECT_TRUE(lies(card, c.car, c.side)) << card.left << " " << card.top;
    }
}

TEST(LabelPlacement, WhereNoPlaceIsClearTheCardCoversTheLeastOfTheCarAndStaysInTheView) {
    const ScreenBox view{0, 0, 400, 300};
    // The car fills all but a strip at the bottom a card fits in, the arrow's head at its top.
    const ScreenBox car{0, 0, 400, 270};
    const ScreenBox card = sandbox::placeLabel({view, car, around(200, 20, 40, 40), {}}, 120, 20);
    EXPECT_TRUE(inside(card, view));
    EXPECT_EQ(sandbox::sharedArea(card, car), 0.0f) << card.left << " " << card.top;
    // Nowhere clear: the least covered, inside the view still.
    const ScreenBox covered = sandbox::placeLabel({view, {0, 0, 400, 300}, std::nullopt, {}}, 120, 20);
    EXPECT_TRUE(inside(covered, view));
}

TEST(LabelPlacement, TheCarsBoxHoldsItsCornersAndTheHeadsBoxTheArrowsTip) {
    const host::Camera camera = host::Camera::lookingAt({0, 0, 0});
    host::Camera farther = camera;
    farther.eye = {0, 6000, 2000};
    const Rotator turns[] = {{0, 0, 0}, {0, 16384, 0}, {4000, -9000, 12000}};
    for (const Rotator& turn : turns) {
        const std::optional<ScreenBox> box = sandbox::carScreenBox(camera, {0, 0, 0}, turn);
        ASSERT_TRUE(box);
        const Vector2 centre = camera.project({0, 0, 0});
        EXPECT_TRUE(inside(around(static_cast<float>(centre.X), static_cast<float>(centre.Y), 1, 1), *box));
        // Twenty times as far, it is about a twentieth as wide and high.
        const std::optional<ScreenBox> small = sandbox::carScreenBox(farther, {0, 0, 0}, turn);
        ASSERT_TRUE(small);
        EXPECT_NEAR(small->width() * 20.0f / box->width(), 1.0f, 0.2f);
        EXPECT_NEAR(small->height() * 20.0f / box->height(), 1.0f, 0.2f);
    }
    // The eye inside the car: a part of it behind the eye.
    host::Camera tooNear = camera;
    tooNear.eye = {0, 10, 0};
    EXPECT_FALSE(sandbox::carScreenBox(tooNear, {0, 0, 0}, {}));

    std::vector<host::CanvasCall> calls;
    const Vector2 points[] = {{100, 100}, {300, 120}, {120, 90}, {120, 110}, {300, 140}, {300, 118}, {300, 122}};
    for (const Vector2& point : points) {
        host::CanvasCall call;
        call.kind = host::CanvasCall::Kind::Project;
        call.to = point;
        calls.push_back(call);
    }
    EXPECT_FALSE(sandbox::arrowHeadBox(std::span(calls).first(projectedArrowPoints - 1)));
    const std::optional<ScreenBox> head = sandbox::arrowHeadBox(calls);
    ASSERT_TRUE(head);
    // The tip and the wheel mark, the barbs' first quarter, eight pixels of air.
    EXPECT_FLOAT_EQ(head->left, 300 - 0.25f * 180 - 8);
    EXPECT_FLOAT_EQ(head->right, 308);
    EXPECT_FLOAT_EQ(head->top, 120 - 0.25f * 30 - 8);
    EXPECT_FLOAT_EQ(head->bottom, 148);
}

}  // namespace
