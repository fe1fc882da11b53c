// The window's console variables: the camera and its settings, the stick and the bindings of keys and pad buttons.
// All are saved by writeconfig. They are registered with the sandbox (window or not), so that a
// configuration file written by the window reads back cleanly in every mode.
//
// Keys are named as SDL names them ("W", "Left Shift", "F5"); pad buttons as SDL's game
// controller names them ("a", "x", "leftshoulder", "start", "back").
#pragma once

#include "camera_values.h"

#include "command_owner.h"
#include "console.h"

#include <array>

namespace sandbox {

// Which view the window shows: "car" (behind the car along its facing), "ball" (behind the car,
// looking at the ball) or "orbit" (turned with the mouse). "chase", the car camera's name in
// configurations written before, reads as "car"; so does any other text.
inline constexpr char cameraVariable[] = "sandbox_camera";
inline constexpr char carCameraName[] = "car";
inline constexpr char ballCameraName[] = "ball";
inline constexpr char orbitCameraName[] = "orbit";

// The camera's settings (camera_values.h), each a saved variable kept within its range.
struct CameraVariable {
    const char* name;
    const char* label;  // on the window's Camera settings
    CameraRange range;
    float CameraSettings::*field;
};
inline constexpr std::array<CameraVariable, 7> cameraVariables = {{
    {"sandbox_camera_fov", "Field of view (across)", cameraFovRange, &CameraSettings::fovDegrees},
    {"sandbox_camera_distance", "Distance", cameraDistanceRange, &CameraSettings::distance},
    {"sandbox_camera_height", "Height", cameraHeightRange, &CameraSettings::height},
    {"sandbox_camera_angle", "Angle", cameraAngleRange, &CameraSettings::angleDegrees},
    {"sandbox_camera_stiffness", "Stiffness", cameraStiffnessRange, &CameraSettings::stiffness},
    {"sandbox_camera_swivel_speed", "Swivel speed", cameraSwivelSpeedRange, &CameraSettings::swivelSpeed},
    {"sandbox_camera_transition_speed", "Transition speed", cameraTransitionSpeedRange,
     &CameraSettings::transitionSpeed},
}};

// The settings as their variables hold them now; a setting whose variable is missing keeps its
// default.
CameraSettings cameraSettings(const host::Console& console);
// Multisampling: "auto" (where the driver offers it, but not on a software renderer), "on", "off".
// Read when the window opens.
inline constexpr char multisampleVariable[] = "sandbox_multisample";
inline constexpr char multisampleAuto[] = "auto";
inline constexpr char multisampleOn[] = "on";
inline constexpr char multisampleOff[] = "off";
// The game's controller settings that shape air control, applied to each stick axis in turn
// (docs/air-control.md says where their ranges and defaults come from). The dead zone: stick
// travel that reads as no input, as a share of full travel; the travel past it is stretched to
// reach from no input to full again. The aerial sensitivity: that input times it, up to full, so
// that above 1 full input comes before the stick's end.
inline constexpr char deadZoneVariable[] = "sandbox_stick_dead_zone";
inline constexpr float deadZoneMin = 0.0f, deadZoneMax = 1.0f;
inline constexpr double defaultDeadZone = 0.1;
inline constexpr char aerialSensitivityVariable[] = "sandbox_aerial_sensitivity";
inline constexpr float aerialSensitivityMin = 1.0f, aerialSensitivityMax = 10.0f;
inline constexpr double defaultAerialSensitivity = 1.0;
// 1: pushing the stick forward (or the pitch-down key) lifts the nose instead.
inline constexpr char invertPitchVariable[] = "sandbox_invert_pitch";

// 1: the window shows a card of the controls over the view (H shows and hides it, and the choice
// is saved), as it does on a first start.
inline constexpr char helpVariable[] = "sandbox_help";

// 1: the tool windows (the plugin's settings, the console, Progress) are open over the view. They
// start closed, so that a first view shows the held car and the plugin's texts whole; F2 opens and
// closes them, and the choice is saved.
inline constexpr char toolWindowsVariable[] = "sandbox_tool_windows";

// The ghost, a second car that turns by another run of the round being played: "off", "par",
// "best" or "run CODE|FILE", a shared run's code verified by the plugin (the coach's GhostMode
// names them; G cycles off, par and best, and the choice is saved).
inline constexpr char ghostVariable[] = "sandbox_ghost";

// What a key or a button can be bound to.
enum class Action {
    PitchUp,
    PitchDown,
    YawLeft,
    YawRight,
    AirRoll,  // held: left and right roll the car instead of yawing it
    RollLeft,
    RollRight,
    StartTraining,  // runs `quelmara` (enabling the plugin first)
    ToggleAutopilot,
    SwitchCamera,  // the orbit camera, or back from it to the car camera
    ResetCamera,
    CycleGhost,        // sandbox_ghost: off, par, best, off
    ToggleBallCamera,  // the car camera to the ball camera and back
};
inline constexpr std::size_t actionCount = 13;

struct Binding {
    Action action;
    const char* keyVariable;
    const char* defaultKey;
    // Empty: the pad's stick does it (or nothing does).
    const char* buttonVariable;
    const char* defaultButton;
};

// The game's layout of controls: the stick (or W/S, A/D) pitches and yaws, a held air-roll
// button (X on the pad, Left Shift on the keyboard) turns left/right into roll, the shoulders
// (Q/E) roll left and right, Y on the pad (Space on the keyboard) switches the ball camera on and
// off.
inline constexpr std::array<Binding, actionCount> bindings = {{
    {Action::PitchUp, "sandbox_key_pitch_up", "S", "", ""},
    {Action::PitchDown, "sandbox_key_pitch_down", "W", "", ""},
    {Action::YawLeft, "sandbox_key_yaw_left", "A", "", ""},
    {Action::YawRight, "sandbox_key_yaw_right", "D", "", ""},
    {Action::AirRoll, "sandbox_key_air_roll", "Left Shift", "sandbox_button_air_roll", "x"},
    {Action::RollLeft, "sandbox_key_roll_left", "Q", "sandbox_button_roll_left", "leftshoulder"},
    {Action::RollRight, "sandbox_key_roll_right", "E", "sandbox_button_roll_right", "rightshoulder"},
    {Action::StartTraining, "sandbox_key_start", "R", "sandbox_button_start", "start"},
    {Action::ToggleAutopilot, "sandbox_key_autopilot", "P", "sandbox_button_autopilot", "back"},
    {Action::SwitchCamera, "sandbox_key_camera", "C", "sandbox_button_camera", "dpdown"},
    {Action::ResetCamera, "sandbox_key_camera_reset", "V", "", ""},
    {Action::CycleGhost, "sandbox_key_ghost", "G", "sandbox_button_ghost", "dpup"},
    {Action::ToggleBallCamera, "sandbox_key_ball_camera", "Space", "sandbox_button_ball_camera", "y"},
}};

// A variable saved by writeconfig, and one that is 0 or 1 (a switch): for the sandbox's own
// variables, here and in the folders above.
host::VariableDefinition savedVariable(const char* name, const char* value, const char* description);
host::VariableDefinition savedSwitch(const char* name, const char* value, const char* description);

// Registers the variables above under `owner` (the sandbox's, so that they last the whole run);
// they keep their values if present.
void registerWindowVariables(host::CommandOwner& owner);

}  // namespace sandbox
