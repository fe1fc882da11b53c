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

// The autopilot's plan from this car to this target: the fastest turn the quick search finds to
// the default difficulty's margin, a little narrowed, accepted on two ticks in a row (the
// autopilot cannot know on which frames the plugin checks). Takes some milliseconds; a pure
// function, so it may be made on any thread.
[[nodiscard]] std::optional<TurnSolution> planTurn(const TurnStart& car, const Quat& target);

// The autopilot: once a round's arrow is in sight it plans the fastest turn it can find to it
// (planTurn), plays that plan tick by tick, and then holds the target by steer(). A caller that
// makes the plan off the frame calls awaitPlan() instead, and hands the plan over by takePlan().
class Autopilot {
public:
    // Forget the plan: call when the car is given a new rotation (a new round, or a command).
    void newRound();
    // The plan for this round comes by takePlan(): until then, steer by feedback alone.
    void awaitPlan();
    // The plan to play from the next tick on, made for the car as it is now and `target`;
    // nothing means feedback steering finishes the round.
    void takePlan(std::optional<TurnSolution> plan, const Quat& target);
    // Whether the autopilot waits for a plan from takePlan().
    bool awaitingPlan() const { return awaiting_; }
    // The inputs for the next tick. `arrowIsCurrent` is false while the arrow on screen is still
    // the one of the round that just ended; the autopilot then waits.
    AirInput next(const std::optional<ArrowView>& arrow, bool arrowIsCurrent, const TurnStart& car);

private:
    std::optional<TurnSolution> plan_;
    Quat plannedTarget_;
    bool planned_ = false;
    bool awaiting_ = false;
    int step_ = 0;
};

}  // namespace sandbox
