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

void Autopilot::newRound() {
    plan_.reset();
    planned_ = false;
    step_ = 0;
}

AirInput Autopilot::next(const std::optional<ArrowView>& arrow, bool arrowIsCurrent, const TurnStart& car) {
    if (!arrow || !arrowIsCurrent) return {};
    const Quat target = targetOrientation(*arrow);
    if (planned_) {
        if (angleBetween(plannedTarget_, target) > targetMovedRadians) newRound();
    }
    if (!planned_) {
        const float margin = marginForDifficulty(defaultDifficulty) - planningSlackRadians;
        const TurnProblem problem{car, AcceptanceTest(target, margin), CheckTicks::TwoInARow, target};
        plan_ = searchFastestTurn(problem, SearchEffort::Quick);
        plannedTarget_ = target;
        planned_ = true;
        step_ = 0;
    }
    if (plan_ && step_ < plan_->ticks) return inputAt(plan_->plan, step_++);
    return steer(*arrow, car.air);
}

}  // namespace sandbox
