#include "autopilot.h"

#include "console_names.h"
#include "display_output.h"

#include <algorithm>
#include <cmath>

namespace sandbox {

namespace {

// The share of an axis's full acceleration planned for braking, leaving room for damping and
// the other axes.
constexpr double brakingShare = 0.6;
// Rate error, as a share of a full tick's acceleration, at which the input is full.
constexpr double fullInputTicks = 6.0;

// The margin the autopilot plans for: the default difficulty's, less a little for the arrow's
// rounding and the plan's own.
constexpr float planningSlackRadians = 0.005f;
// A target that moves by more than this while a plan is played asks for a new plan.
constexpr double targetMovedRadians = 1e-3;

double axisInput(double error, double rate, double torque) {
    const double reachable = std::sqrt(2.0 * brakingShare * torque * std::fabs(error));
    const double wanted = std::copysign(std::min(reachable, maxAngularSpeedRadiansPerSecond), error);
    return std::clamp((wanted - rate) / (torque * fullInputTicks / physicsTicksPerSecond), -1.0, 1.0);
}

}  // namespace

std::optional<ArrowView> arrowFromProjections(const std::vector<Vector>& projected) {
    if (projected.size() < projectedArrowPoints) return std::nullopt;
    return ArrowView{toVec3(projected[projectedHold]), toVec3(projected[projectedTip]),
                     toVec3(projected[projectedWheelMark])};
}

Quat targetOrientation(const ArrowView& arrow) {
    const Vec3 nose = normalised(arrow.tip - arrow.hold);
    Vec3 roof = normalised(arrow.tip - arrow.wheelMark);
    roof = normalised(roof - nose * dot(nose, roof));
    return fromAxes(nose, cross(roof, nose), roof);
}

AirInput steer(const ArrowView& arrow, const AirState& car) {
    Quat error = conjugate(car.orientation) * targetOrientation(arrow);
    if (error.w < 0.0) error = {-error.w, -error.x, -error.y, -error.z};
    const Vec3 axisPart = {error.x, error.y, error.z};
    const double sine = length(axisPart);
    const double angle = 2.0 * std::atan2(sine, error.w);
    const Vec3 turn = sine > 0.0 ? axisPart * (angle / sine) : Vec3{};
    // The turn in the game's sense of each axis, as the rates are.
    const double rollError = -turn.x, pitchError = -turn.y, yawError = turn.z;
    const AxisRates rates = axisRates(car);
    return AirInput{axisInput(pitchError, rates.pitch, pitchTorqueRadiansPerSecondSquared),
                    axisInput(yawError, rates.yaw, yawTorqueRadiansPerSecondSquared),
                    axisInput(rollError, rates.roll, rollTorqueRadiansPerSecondSquared)};
}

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
