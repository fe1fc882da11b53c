// The host game's air control, as a player's inputs turn the car in mid-air.
//
// Per axis of the car's own frame: angular acceleration = torque × input + damping × angular
// velocity, where pitch and yaw damping fade with the input on their axis (× (1 − |input|)) and
// roll damping is always on; the angular speed is scaled back to its limit. Integrated at 120 Hz.
#pragma once

#include "orientation.h"

#include "training_state.h"

namespace sandbox {

// Each from -1 to 1. Pitch +1 lifts the nose, yaw +1 turns it to the car's right (+Y of its
// frame), roll +1 tips the roof to its right.
struct AirInput {
    double pitch = 0.0;
    double yaw = 0.0;
    double roll = 0.0;
};

// Where the coefficients come from: they are not ours but the game's air control as its players
// measured it, the widely published community model that gives a torque and a damping
// coefficient per axis.
//
// Angular accelerations per unit of input, rad/s², from that published model.
inline constexpr double rollTorqueRadiansPerSecondSquared = 36.07956616966136;
inline constexpr double pitchTorqueRadiansPerSecondSquared = 12.14599781908070;
inline constexpr double yawTorqueRadiansPerSecondSquared = 8.91962804287785;
// Damping per second, from the same model (applied against the angular velocity).
inline constexpr double rollDampingPerSecond = 4.47166302201591;
inline constexpr double pitchDampingPerSecond = 2.798194258050845;
inline constexpr double yawDampingPerSecond = 1.886491900437232;
// The game's cap on a car's angular speed, rad/s.
inline constexpr double maxAngularSpeedRadiansPerSecond = 5.5;
// The game's physics rate, in steps per second of game time: the game steps its physics once per
// call of the plugin's per-frame method, so this is the training's tick rate. The sandbox runs one
// host frame per step.
inline constexpr double physicsTicksPerSecond = TICKS_PER_SECOND;
// One step's game time, seconds.
inline constexpr double physicsSecondsPerTick = 1.0 / physicsTicksPerSecond;

// The car's turn in mid-air: its orientation and its angular velocity (world axes, rad/s,
// right-handed).
struct AirState {
    Quat orientation;
    Vec3 angularVelocity;
};

// Rates about the car's own axes in the game's sense: roll, pitch and yaw as the inputs name them.
struct AxisRates {
    double roll = 0.0, pitch = 0.0, yaw = 0.0;
};
AxisRates axisRates(const AirState& state);

// One physics tick. Inputs outside -1..1 are clamped.
void stepAirControl(AirState& state, AirInput input, double seconds = physicsSecondsPerTick);

// One tick of a car's turn as the sandbox keeps it in the game's records: the spin is read from
// and written back to the car's single-precision angular velocity, and the rotation record the
// plugin reads is rewritten (rounded to angle units) only when the orientation moved. Every
// simulation that must agree with the sandbox to the tick steps the car through this.
void turnCar(AirState& state, Vector& angularVelocity, Rotator& rotation, AirInput input);

}  // namespace sandbox
