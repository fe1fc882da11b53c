// The host game's air control, as a player's inputs turn the car in mid-air, by the game's own
// constants (air_control_constants.h).
//
// Per axis of the car's own frame: angular acceleration = torque × input − damping × angular
// velocity, where pitch and yaw damping fade with the input on their axis (× (1 − |input|)) and
// roll damping is always on; the angular speed is scaled back to its limit. Integrated at 120 Hz.
#pragma once

#include "air_control_constants.h"
#include "orientation.h"

namespace sandbox {

// Each from -1 to 1. Pitch +1 lifts the nose, yaw +1 turns it to the car's right (+Y of its
// frame), roll +1 tips the roof to its right.
struct AirInput {
    double pitch = 0.0;
    double yaw = 0.0;
    double roll = 0.0;
};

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
