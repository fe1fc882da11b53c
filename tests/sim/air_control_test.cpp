// The air control, stepped directly: what each axis's torque and damping do in one tick, and the
// cap on the angular speed. The expected values are the game's constants as published (raw torque
// and damping per axis, times the torque scale 2π/65536 × 1000), worked out here rather than read
// from the sandbox's header, by the model's formula, acceleration = torque × input − damping × rate.
#include "air_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using sandbox::AirInput;
using sandbox::AirState;
using sandbox::AxisRates;

constexpr double tick = 1.0 / 120.0;
constexpr double torqueScale = 2.0 * std::numbers::pi / 65536.0 * 1000.0;

enum class Axis {
    roll,
    pitch,
    yaw
};

struct AxisModel {
    Axis axis;
    const char* name;
    double rawTorque, rawDamping;
    // The scaled figures as they are usually quoted, to two places: rad/s² and per second.
    double quotedTorque, quotedDamping;
    bool dampingFadesWithInput;
    double torque() const { return rawTorque * torqueScale; }
    double damping() const { return rawDamping * torqueScale; }
};
constexpr std::array<AxisModel, 3> axes = {{
    {Axis::roll, "roll", 400.0, 50.0, 38.35, 4.79, false},
    {Axis::pitch, "pitch", 130.0, 30.0, 12.46, 2.88, true},
    {Axis::yaw, "yaw", 95.0, 20.0, 9.11, 1.92, true},
}};

TEST(AirControl, TheScaledConstantsAreTheQuotedFigures) {
    EXPECT_EQ(sandbox::physicsSecondsPerTick, tick);
    for (const AxisModel& a : axes) {
        EXPECT_NEAR(a.torque(), a.quotedTorque, 0.005) << a.name;
        EXPECT_NEAR(a.damping(), a.quotedDamping, 0.005) << a.name;
    }
}

double rateOn(const AxisRates& rates, Axis axis) {
    return axis == Axis::roll ? rates.roll : axis == Axis::pitch ? rates.pitch : rates.yaw;
}
AirInput inputOn(Axis axis, double value) {
    AirInput input;
    (axis == Axis::roll ? input.roll : axis == Axis::pitch ? input.pitch : input.yaw) = value;
    return input;
}

// A car at the identity orientation turning at `rate` about the one axis: the world axis that
// axisRates() reads as +1 on it, found through axisRates() itself.
AirState spinning(Axis axis, double rate) {
    for (const sandbox::Vec3 unit : {sandbox::Vec3{1, 0, 0}, sandbox::Vec3{0, 1, 0}, sandbox::Vec3{0, 0, 1}}) {
        for (const double sign : {1.0, -1.0}) {
            const AirState probe{sandbox::Quat{}, unit * sign};
            if (std::fabs(rateOn(sandbox::axisRates(probe), axis) - 1.0) < 1e-12) {
                return AirState{sandbox::Quat{}, unit * (sign * rate)};
            }
        }
    }
    ADD_FAILURE() << "no world axis reads as this axis";
    return {};
}

TEST(AirControl, FullInputFromRestGivesEachAxisItsTorqueForOneTick) {
    for (const AxisModel& a : axes) {
        for (const double input : {1.0, -1.0, 3.0}) {  // beyond full is full
            AirState state;
            sandbox::stepAirControl(state, inputOn(a.axis, input));
            const AxisRates rates = sandbox::axisRates(state);
            const double expected = a.torque() * std::clamp(input, -1.0, 1.0) * tick;
            EXPECT_NEAR(rateOn(rates, a.axis), expected, 1e-12) << a.name << " at " << input;
            for (const AxisModel& other : axes) {
                if (other.axis != a.axis) {
                    EXPECT_NEAR(rateOn(rates, other.axis), 0.0, 1e-12) << a.name << " moves " << other.name;
                }
            }
            // The car turned by that rate for the tick.
            EXPECT_NEAR(2.0 * std::acos(std::min(1.0, std::fabs(state.orientation.w))), std::fabs(expected) * tick,
                        1e-10)
                << a.name;
        }
    }
}

TEST(AirControl, DampingSlowsAFreeSpinAndFadesWithInputOnPitchAndYawOnly) {
    const double rate = 2.0;
    for (const AxisModel& a : axes) {
        for (const double input : {0.0, 0.5, 1.0}) {
            AirState state = spinning(a.axis, rate);
            sandbox::stepAirControl(state, inputOn(a.axis, input));
            const double damping = a.dampingFadesWithInput ? a.damping() * (1.0 - input) : a.damping();
            const double expected = rate + (a.torque() * input - damping * rate) * tick;
            EXPECT_NEAR(rateOn(sandbox::axisRates(state), a.axis), expected, 1e-12) << a.name << " at " << input;
        }
        // No input: the spin falls by the damping's share each tick, and never turns round.
        AirState state = spinning(a.axis, rate);
        for (int i = 0; i < 120; ++i) sandbox::stepAirControl(state, {});
        EXPECT_NEAR(rateOn(sandbox::axisRates(state), a.axis), rate * std::pow(1.0 - a.damping() * tick, 120), 1e-9)
            << a.name;
    }
}

TEST(AirControl, TheAngularSpeedStopsAtItsCap) {
    const double cap = sandbox::maxAngularSpeedRadiansPerSecond;
    ASSERT_EQ(cap, 5.5);
    // Roll alone would settle at torque / damping, above the cap; every axis at once as well.
    ASSERT_GT(axes[0].torque() / axes[0].damping(), cap);
    for (const AirInput input : {AirInput{0, 0, 1}, AirInput{1, 1, 1}, AirInput{-1, 1, -1}}) {
        AirState state;
        double fastest = 0.0;
        for (int i = 0; i < 600; ++i) {
            sandbox::stepAirControl(state, input);
            fastest = std::max(fastest, sandbox::length(state.angularVelocity));
        }
        EXPECT_LE(fastest, cap + 1e-12);
        EXPECT_NEAR(sandbox::length(state.angularVelocity), cap, 1e-9);
    }
    // A spin already at the cap, pushed further, stays at it.
    AirState state = spinning(Axis::pitch, cap);
    sandbox::stepAirControl(state, inputOn(Axis::pitch, 1.0));
    EXPECT_NEAR(rateOn(sandbox::axisRates(state), Axis::pitch), cap, 1e-12);
}

}  // namespace
