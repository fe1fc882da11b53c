// The plugin's canvas drawing of a frame, drawn over the 3D view as the game's screen shows it.
#pragma once

#include "recording_canvas.h"

#include <imgui.h>

#include <span>

namespace sandbox {

// Draws one frame's canvas calls into the list (the GUI's background list: under the windows).
void drawCanvas(ImDrawList* list, std::span<const host::CanvasCall> calls);

}  // namespace sandbox
