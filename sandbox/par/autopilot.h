// A simulated player. It knows what a player knows: its own car's turn, and the arrow the plugin
// draws (the world points it hands the canvas to project), never the plugin's state. It plans the
// fastest turn it can find to the arrow and plays it; feedback steering (feedback_steering.h)
// then finishes and holds the orientation.
#pragma once

#include "air_control.h"
#include "feedback_steering.h"
#include "turn_search.h"

#include <optional>

namespace sandbox {

// The autopilot: once a round's arrow is in sight it plans the fastest turn it can find to it
// (turn_search.h, quick), plays that plan tick by tick, and then holds the target by steer().
// It assumes the default difficulty's margin, a little narrowed, and plans to be within it on
// two ticks in a row, since it cannot know on which frames the plugin checks.
class Autopilot {
public:
    // Forget the plan: call when the car is given a new rotation (a new round, or a command).
    void newRound();
    // The inputs for the next tick. `arrowIsCurrent` is false while the arrow on screen is still
    // the one of the round that just ended; the autopilot then waits.
    AirInput next(const std::optional<ArrowView>& arrow, bool arrowIsCurrent, const TurnStart& car);

private:
    std::optional<TurnSolution> plan_;
    Quat plannedTarget_;
    bool planned_ = false;
    int step_ = 0;
};

}  // namespace sandbox
