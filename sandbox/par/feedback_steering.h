// Feedback steering toward the arrow the plugin draws: what a player reads off the screen (the
// arrow's centre, tip and wheel mark) and a controller that, about each axis, spins up toward the
// target as fast as it can still brake in time. The autopilot finishes and holds a round with
// it; the turn search seeds from it.
#pragma once

#include "air_control.h"

#include <pluginsdk.h>

#include <optional>
#include <vector>

namespace sandbox {

// The arrow as seen on screen: its centre at the car, its tip along the target nose, its wheel
// mark toward the target wheels.
struct ArrowView {
    Vec3 hold, tip, wheelMark;
};

// Reads the arrow off one frame's projected points (hold point, tip, two rear corners, wheel
// mark, two side marks); nothing if the frame drew no arrow.
[[nodiscard]] std::optional<ArrowView> arrowFromProjections(const std::vector<Vector>& projected);

// The orientation the arrow asks for.
Quat targetOrientation(const ArrowView& arrow);

// The inputs for the next tick, by feedback alone.
AirInput steer(const ArrowView& arrow, const AirState& car);
// The same toward the orientation an arrow shows (targetOrientation): steer(arrow, car) is
// steerTo(targetOrientation(arrow), car), to the bit.
AirInput steerTo(const Quat& target, const AirState& car);

}  // namespace sandbox
