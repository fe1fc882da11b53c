#include "feedback_steering.h"

#include "display_output.h"
#include "own_trigonometry.h"

#include <algorithm>
#include <cmath>

namespace sandbox {

namespace {

// The share of an axis's full acceleration planned for braking, leaving room for damping and
// the other axes.
constexpr double brakingShare = 0.6;
// Rate error, as a share of a full tick's acceleration, at which the input is full.
constexpr double fullInputTicks = 6.0;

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

AirInput steer(const ArrowView& arrow, const AirState& car) { return steerTo(targetOrientation(arrow), car); }

AirInput steerTo(const Quat& target, const AirState& car) {
    Quat error = conjugate(car.orientation) * target;
    if (error.w < 0.0) error = {-error.w, -error.x, -error.y, -error.z};
    const Vec3 axisPart = {error.x, error.y, error.z};
    const double sine = length(axisPart);
    const double angle = 2.0 * trig::atan2(sine, error.w);
    const Vec3 turn = sine > 0.0 ? axisPart * (angle / sine) : Vec3{};
    // The turn in the game's sense of each axis, as the rates are.
    const double rollError = -turn.x, pitchError = -turn.y, yawError = turn.z;
    const AxisRates rates = axisRates(car);
    return AirInput{axisInput(pitchError, rates.pitch, pitchTorqueRadiansPerSecondSquared),
                    axisInput(yawError, rates.yaw, yawTorqueRadiansPerSecondSquared),
                    axisInput(rollError, rates.roll, rollTorqueRadiansPerSecondSquared)};
}

}  // namespace sandbox
