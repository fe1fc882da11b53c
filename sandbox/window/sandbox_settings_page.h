// The sandbox's own page in the host's settings window, beside the plugin's: its Camera section
// holds a slider for each camera setting (window_variables.h), which sets the setting's variable
// as it moves, so the view answers at once and writeconfig saves it.
#pragma once

#include "console.h"

namespace sandbox {

// The page's title in the settings window's list.
inline constexpr char sandboxSettingsTitle[] = "Freeplay sandbox";

// Draws the page's widgets into the current Dear ImGui window.
void drawSandboxSettings(host::Console& console);

}  // namespace sandbox
