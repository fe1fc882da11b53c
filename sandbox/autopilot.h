// A simulated player. It knows what a player knows: its own car's turn, and the arrow the plugin
// draws (the world points it hands the canvas to project), never the plugin's state. It steers
// like a time-optimal reorientation controller: about each axis it spins up toward the target as
// fast as it can still brake in time, then holds the orientation.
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
std::optional<ArrowView> arrowFromProjections(const std::vector<Vector>& projected);

// The orientation the arrow asks for.
Quat targetOrientation(const ArrowView& arrow);

// The inputs for the next tick.
AirInput steer(const ArrowView& arrow, const AirState& car);

}  // namespace sandbox
