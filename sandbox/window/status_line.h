// The line along the window's foot: frame rate, the inputs that turned the car in the last
// frame (the autopilot's too) and where they came from, the pads, and the keys for the windows.
#pragma once

#include "air_control.h"

#include <string>

namespace sandbox {

// What the status line says; `source` names who gives the inputs ("autopilot", "keys or pad");
// `par` is the current round's ("par 0.43 s", "par ~0.51 s" for an estimate), empty with none.
std::string statusText(float framesPerSecond, const AirInput& applied, const std::string& source, int pads,
                       const std::string& camera, const std::string& par = {});

// Draws the text along the foot of the current GUI frame's display, over everything.
void drawStatusLine(const std::string& text);

}  // namespace sandbox
