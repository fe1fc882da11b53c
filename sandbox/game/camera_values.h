// Every number of the window's car, ball and orbit cameras: one home each, with its unit and where
// it comes from. The seven camera settings are the game's own, as its camera settings menu offers
// them to the player (ranges and defaults as the game's players commonly document them; see
// docs/cameras.md for how sure each is). The rest are this sandbox's own choices.
#pragma once

namespace sandbox {

// A camera setting's range and default, in its own unit.
struct CameraRange {
    float min;
    float max;
    float defaultValue;
};

// The game's settings. The field of view is the horizontal one, degrees.
inline constexpr CameraRange cameraFovRange = {60.0f, 110.0f, 90.0f};
// How far behind the car the eye stands, across the floor: world units (uu).
inline constexpr CameraRange cameraDistanceRange = {100.0f, 400.0f, 270.0f};
// How far above the car the eye stands: uu.
inline constexpr CameraRange cameraHeightRange = {40.0f, 200.0f, 100.0f};
// How far the car camera looks below level (negative: down), degrees.
inline constexpr CameraRange cameraAngleRange = {-15.0f, 0.0f, -3.0f};
// 0 to 1: how rigidly the car camera keeps to the car's turning (1: rigidly).
inline constexpr CameraRange cameraStiffnessRange = {0.0f, 1.0f, 0.5f};
// How fast the car camera swivels after the car's heading; a rate in the game's own unit, read
// here as per second (see cameraSwivelRatePerUnit).
inline constexpr CameraRange cameraSwivelSpeedRange = {1.0f, 10.0f, 2.5f};
// How fast the switch between the car and the ball camera goes, as a multiple of the normal one.
inline constexpr CameraRange cameraTransitionSpeedRange = {1.0f, 2.0f, 1.0f};

// The sandbox's own model of how the game uses them (not the game's published numbers):
// the car camera's heading closes on the car's at swivel speed × this, per second, divided by
// (1 - stiffness): at the defaults a gap shrinks by e every 0.2 s; at stiffness 1 it keeps none.
inline constexpr float cameraSwivelRatePerUnit = 1.0f;
// Stiffness this close to 1 counts as 1 (the camera sits on the car's heading).
inline constexpr float cameraRigidStiffness = 0.999f;
// Seconds a switch between the car and the ball camera takes at transition speed 1.
inline constexpr float cameraSwitchSeconds = 0.5f;
// A nose pointing this close to straight up or down (the share of it across the floor below this)
// has no heading of its own: the car camera keeps the one it had.
inline constexpr float cameraLevelNoseShare = 0.1f;
// The ball camera's eye keeps this far from the line straight above the car when the ball is right
// above or below it (its share across the floor): it keeps the heading it had.
inline constexpr float cameraBallLineShare = 0.05f;

// The seven settings as the window reads them.
struct CameraSettings {
    float fovDegrees = cameraFovRange.defaultValue;
    float distance = cameraDistanceRange.defaultValue;
    float height = cameraHeightRange.defaultValue;
    float angleDegrees = cameraAngleRange.defaultValue;
    float stiffness = cameraStiffnessRange.defaultValue;
    float swivelSpeed = cameraSwivelSpeedRange.defaultValue;
    float transitionSpeed = cameraTransitionSpeedRange.defaultValue;
};

}  // namespace sandbox
