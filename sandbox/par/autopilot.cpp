#include "autopilot.h"

#include "console_names.h"

namespace sandbox {

namespace {

// The margin the autopilot plans for: the default difficulty's, less a little for the arrow's
// rounding and the plan's own.
constexpr float planningSlackRadians = 0.005f;
// A target that moves by more than this while a plan is played asks for a new plan.
constexpr double targetMovedRadians = 1e-3;

}  // namespace

std::optional<TurnSolution> planTurn(const TurnStart& car, const Quat& target) {
    const float margin = marginForDifficulty(defaultDifficulty) - planningSlackRadians;
    const TurnProblem problem{car, AcceptanceTest(target, margin), CheckTicks::TwoInARow, target};
    return searchFastestTurn(problem, SearchEffort::Quick);
}

void Autopilot::newRound() {
    plan_.reset();
    planned_ = false;
    awaiting_ = false;
    step_ = 0;
}

void Autopilot::awaitPlan() {
    newRound();
    awaiting_ = true;
}

void Autopilot::takePlan(std::optional<TurnSolution> plan, const Quat& target) {
    plan_ = plan;
    plannedTarget_ = target;
    planned_ = true;
    awaiting_ = false;
    step_ = 0;
}

AirInput Autopilot::next(const std::optional<ArrowView>& arrow, bool arrowIsCurrent, const TurnStart& car) {
    if (!arrow || !arrowIsCurrent) return {};
    const Quat target = targetOrientation(*arrow);
    if (planned_) {
        if (angleBetween(plannedTarget_, target) > targetMovedRadians) newRound();
    }
    if (awaiting_) return steer(*arrow, car.air);
    if (!planned_) takePlan(planTurn(car, target), target);
    if (plan_ && step_ < plan_->ticks) return inputAt(plan_->plan, step_++);
    return steer(*arrow, car.air);
}

}  // namespace sandbox
