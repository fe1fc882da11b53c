// A card of text beside the car, as the ghost's and the split's labels are drawn: the text on a
// dark card, so that it reads over the pitch's green and the sky, where placeLabel puts it.
#pragma once

#include "label_placement.h"

#include <cstdint>
#include <string>

struct ImDrawList;

namespace sandbox {

// Draws `text` in `colour` (Dear ImGui's packed colour) on its card inside the current Dear ImGui
// frame; the card's box on screen.
ScreenBox drawLabelCard(ImDrawList* list, const std::string& text, std::uint32_t colour,
                        const LabelSurroundings& around);

}  // namespace sandbox
