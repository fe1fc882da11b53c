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
// Shows the card if hidden, hides it if shown (H); the choice is saved with the settings.
void toggleHelp(host::Console& console);

}  // namespace sandbox
