// What the sandbox window shows: a floor grid far below, the ball, the car with its nose, roof
// and wheels plain to see, and over them the plugin's own canvas drawing of the frame.
#pragma once

#include "game_world.h"
#include "recording_canvas.h"

#include <imgui.h>

#include <vector>

namespace sandbox {

// Draws the world as seen through the camera.
void drawScene(ImDrawList* list, const host::Camera& camera, const host::GameWorld& world);

// Draws one frame's canvas calls as the game's screen would show them.
void drawCanvas(ImDrawList* list, const std::vector<host::CanvasCall>& calls);

}  // namespace sandbox
