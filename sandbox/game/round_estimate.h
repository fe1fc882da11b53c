// The par estimate of a round that is not a pack round, with the autopilot's own run of it among
// the candidates, so that the estimate is never later than what the autopilot then does.
//
// The autopilot's run, as the sandbox plays it from a round's start at rest: a tick without input
// (the frame that sets the round up still draws the last round's arrow), the feedback ticks before
// its plan is taken up (round_plans.h), its plan (planTurn, made for the car those ticks leave),
// then feedback steering; every input quantised as the sandbox steers with it.
#pragma once

#include "par.h"

#include <optional>
#include <vector>

namespace sandbox {

// The car the autopilot's plan for a round starts from.
TurnStart autopilotPlanStart(const Rotator& start, const Quat& target);
// The autopilot's inputs for the round, one a tick, with `plan` its plan from autopilotPlanStart
// (nothing: feedback alone), to the plan's end and feedbackTailTicks past it.
std::vector<AirInput> autopilotInputs(const Rotator& start, const Quat& target,
                                      const std::optional<TurnSolution>& plan);
// The estimate (estimatePar at `difficulty`) with the autopilot's run as a candidate; `plan` the
// autopilot's plan if it is already made, or else planned here (the quick search's milliseconds once
// more).
[[nodiscard]] std::optional<ParInfo> roundEstimate(const Rotator& start, const Quat& target, int difficulty);
[[nodiscard]] std::optional<ParInfo> roundEstimate(const Rotator& start, const Quat& target, int difficulty,
                                                   const std::optional<TurnSolution>& plan);

// One tick of the autopilot's feedback steering on `car` toward `target`, stepped the way the
// sandbox steps it: the input it gave.
AirInput feedbackTick(TurnStart& car, const Quat& target);

}  // namespace sandbox
