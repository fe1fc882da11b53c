// The game's own air-control constants: one home for each, with its unit and where it comes from.
// The rest of the game's values are in host/game_values.h; these live here, in the lowest layer,
// since everything that turns a car (the sandbox's step, the par search, the autopilot) needs them.
//
// Source: the best-known open simulator of the game's physics publishes them. Each axis has a
// torque and a damping in the game's raw units, both times one torque scale; the sandbox steps them
// as that simulator describes the game doing: angular acceleration = torque × input − damping ×
// angular velocity, pitch and yaw damping × (1 − |input|) on their axis, roll damping always, the
// angular speed capped, 120 steps a second. docs/air-control.md compares them with the fitted
// model the sandbox used before.
#pragma once

#include "training_state.h"

#include <numbers>

namespace sandbox {

// The torque scale, (rad/s²) per raw unit: the game's angle unit (a full turn is 65536 of them,
// 2π/65536 rad) × 1000.
inline constexpr double airControlTorqueScale = 2.0 * std::numbers::pi / 65536.0 * 1000.0;

// Raw torques per unit of input, in the game's units (× the scale: rad/s²).
inline constexpr double rawPitchTorque = 130.0;
inline constexpr double rawYawTorque = 95.0;
inline constexpr double rawRollTorque = 400.0;
// Raw dampings, in the game's units (× the scale: per second, against the angular velocity).
inline constexpr double rawPitchDamping = 30.0;
inline constexpr double rawYawDamping = 20.0;
inline constexpr double rawRollDamping = 50.0;

// Angular accelerations per unit of input, rad/s² (pitch 12.46, yaw 9.11, roll 38.35).
inline constexpr double pitchTorqueRadiansPerSecondSquared = rawPitchTorque * airControlTorqueScale;
inline constexpr double yawTorqueRadiansPerSecondSquared = rawYawTorque * airControlTorqueScale;
inline constexpr double rollTorqueRadiansPerSecondSquared = rawRollTorque * airControlTorqueScale;
// Dampings, per second (pitch 2.88, yaw 1.92, roll 4.79).
inline constexpr double pitchDampingPerSecond = rawPitchDamping * airControlTorqueScale;
inline constexpr double yawDampingPerSecond = rawYawDamping * airControlTorqueScale;
inline constexpr double rollDampingPerSecond = rawRollDamping * airControlTorqueScale;

// The game's cap on a car's angular speed, rad/s (all axes together), from the same source.
inline constexpr double maxAngularSpeedRadiansPerSecond = 5.5;

// The game's physics rate, in steps per second of game time: the game steps its physics once per
// call of the plugin's per-frame method, so this is the training's tick rate. The sandbox runs one
// host frame per step.
inline constexpr double physicsTicksPerSecond = TICKS_PER_SECOND;
// One step's game time, seconds.
inline constexpr double physicsSecondsPerTick = 1.0 / physicsTicksPerSecond;

}  // namespace sandbox
