// A short card of the controls over the view, as they are bound now (the keys' and buttons'
// console variables), shown while sandbox_help is 1 (window_variables.h), as on a first start.
#pragma once

#include "console.h"

#include <string>
#include <vector>

namespace sandbox {

// The card's lines: what each control does, with its key and pad button as bound in `console`.
std::vector<std::string> helpLines(const host::Console& console);

// Draws the card into the current Dear ImGui frame, at the view's bottom left, when it is shown.
void drawHelp(const host::Console& console);

// "Press R (or start on a pad) to start the training", by the start binding.
std::string startPrompt(const host::Console& console);
// Draws that line over the view's upper middle, inside the current Dear ImGui frame: call while no
// training runs (the plugin draws nothing), so that a first view says how to begin.
void drawStartPrompt(const host::Console& console);
// Whether a 0-or-1 variable (sandbox_help, sandbox_tool_windows) is 1.
bool switchedOn(const host::Console& console, const char* variable);
// Sets such a variable to 1 if it is 0 and to 0 if it is 1 (H, F2); the choice is saved with the
// settings.
void toggleSwitch(host::Console& console, const char* variable);

}  // namespace sandbox
