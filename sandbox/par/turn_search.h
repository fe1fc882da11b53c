// The search for the fastest inputs that turn the car from a start until the plugin's check
// accepts it, under the sandbox's own air-control model (air_control.h), one input set per tick.
//
// The inputs searched are bang-bang with at most two switches per axis: on each of pitch, yaw and
// roll the stick is held at -1, 0 or +1, switched to another of them at a tick, and (thorough
// search only) once more at a later tick. Within that family a coordinate search (one axis at a
// time, switch ticks coarse first, then to the tick) from a few seeds finds the plan whose first
// accepted check comes soonest. Every candidate is played tick by tick through turnCar and judged by AcceptanceTest,
// so the tick the search reports is the tick on which the plugin ends the round. It is the
// fastest the search finds in that family, not a proof of the fastest possible inputs; the lower
// bound below is a proof of the other side.
#pragma once

#include "acceptance.h"
#include "air_control.h"

#include <array>
#include <optional>
#include <vector>

namespace sandbox {

// One axis of a plan: `first` on the ticks before `switchTick` (counted from 0), `second` from
// it on, and `third` from `secondSwitch` on if that is not 0. Inputs are -1, 0 or +1; a held
// axis has first == second and switchTick 0.
struct AxisRun {
    int first = 0;
    int second = 0;
    int switchTick = 0;
    int third = 0;
    int secondSwitch = 0;
    bool operator==(const AxisRun&) const = default;
};

// Pitch, yaw and roll, in that order.
struct TurnPlan {
    std::array<AxisRun, 3> axes;
    bool operator==(const TurnPlan&) const = default;
};

// The inputs of the plan's tick `index`, counted from 0.
AirInput inputAt(const TurnPlan& plan, int index);

// Which ticks of a round the check is made on. The plugin checks every second frame: the first
// round after it is loaded on odd ticks, every round after a won one on even ticks. A player who
// cannot know the phase plans for two accepted ticks in a row.
enum class CheckTicks {
    Odd,
    Even,
    TwoInARow
};

// The car as a round begins, in the records turnCar steps.
struct TurnStart {
    AirState air;
    Vector angularVelocity = {};
    Rotator rotation = {};
};
// A car set to this rotation at rest, as round setup leaves it.
TurnStart atRest(const Rotator& rotation);

struct TurnProblem {
    TurnStart start;
    AcceptanceTest test;
    CheckTicks checks = CheckTicks::Even;
    // The target orientation, if known: lets the search drop plans that can no longer make it.
    std::optional<Quat> target;
};

struct TurnSolution {
    TurnPlan plan;
    int ticks = 0;  // the tick whose check accepts, counted from 1
};

// How hard to look: Thorough for the stored par, Quick (a few milliseconds) for a round that
// needs a par now.
enum class SearchEffort {
    Thorough,
    Quick
};

// The fastest plan found, or nothing if none is accepted within 3 seconds. Inside a background
// job that is given up (BackgroundJob::givenUp), it stops trying candidates and returns the best
// of what it already played.
[[nodiscard]] std::optional<TurnSolution> searchFastestTurn(const TurnProblem& problem, SearchEffort effort);

// The tick whose check accepts the car under this plan, or nothing within `limit` ticks.
[[nodiscard]] std::optional<int> acceptedTick(const TurnProblem& problem, const TurnPlan& plan, int limit);
// The same for these inputs, one a tick from the first: nothing if none is accepted before they end.
[[nodiscard]] std::optional<int> acceptedTick(const TurnProblem& problem, const std::vector<AirInput>& inputs);

// The tick whose check accepts the car under feedback steering toward the problem's target (the
// autopilot's steering, knowing the target exactly), or nothing within `limit` ticks or without
// a target. Plays one round's ticks: for a par where the search finds no plan.
[[nodiscard]] std::optional<int> steeredAcceptedTick(const TurnProblem& problem, int limit);

// No inputs can be accepted before this tick: the turn left once the car is within the margin
// of the target, against the most the car can turn when its spin grows by the sum of all three
// axes' torques each tick up to the spin cap. Start at rest assumed; TwoInARow counts every tick.
int lowerBoundTicks(const Quat& start, const Quat& target, float marginRadians, CheckTicks checks);

}  // namespace sandbox
