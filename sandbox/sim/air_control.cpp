#include "air_control.h"

#include <algorithm>
#include <cmath>

namespace sandbox {

namespace {

// Game-sense rates and right-handed body rates: pitch and roll turn the other way round.
Vec3 bodyVector(const AxisRates& rates) { return {-rates.roll, -rates.pitch, rates.yaw}; }
AxisRates gameRates(const Vec3& body) { return {-body.x, -body.y, body.z}; }

}  // namespace

AxisRates axisRates(const AirState& state) {
    return gameRates(rotate(conjugate(state.orientation), state.angularVelocity));
}

void stepAirControl(AirState& state, AirInput input, double seconds) {
    input.pitch = std::clamp(input.pitch, -1.0, 1.0);
    input.yaw = std::clamp(input.yaw, -1.0, 1.0);
    input.roll = std::clamp(input.roll, -1.0, 1.0);

    AxisRates rates = axisRates(state);
    const double rollAcceleration = rollTorqueRadiansPerSecondSquared * input.roll - rollDampingPerSecond * rates.roll;
    const double pitchAcceleration = pitchTorqueRadiansPerSecondSquared * input.pitch -
                                     pitchDampingPerSecond * (1.0 - std::fabs(input.pitch)) * rates.pitch;
    const double yawAcceleration =
        yawTorqueRadiansPerSecondSquared * input.yaw - yawDampingPerSecond * (1.0 - std::fabs(input.yaw)) * rates.yaw;
    rates.roll += rollAcceleration * seconds;
    rates.pitch += pitchAcceleration * seconds;
    rates.yaw += yawAcceleration * seconds;

    Vec3 body = bodyVector(rates);
    const double speed = length(body);
    if (speed > maxAngularSpeedRadiansPerSecond) body = body * (maxAngularSpeedRadiansPerSecond / speed);

    const double angle = length(body) * seconds;
    if (angle > 0.0) {
        state.orientation = normalised(state.orientation * fromAxisAngle(normalised(body), angle));
    }
    state.angularVelocity = rotate(state.orientation, body);
}

void turnCar(AirState& state, Vector& angularVelocity, Rotator& rotation, AirInput input) {
    state.angularVelocity = toVec3(angularVelocity);
    const Quat before = state.orientation;
    stepAirControl(state, input);
    angularVelocity = toVector(state.angularVelocity);
    if (before.w != state.orientation.w || before.x != state.orientation.x || before.y != state.orientation.y ||
        before.z != state.orientation.z) {
        rotation = toRotator(state.orientation);
    }
}

}  // namespace sandbox
