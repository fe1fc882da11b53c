#include "label_card.h"

#include <imgui.h>

namespace sandbox {

namespace {

// Pixels between the card's edge and its text, and the radius of its corners.
constexpr float paddingPixels = 3.0f;

}  // namespace

ScreenBox drawLabelCard(ImDrawList* list, const std::string& text, std::uint32_t colour,
                        const LabelSurroundings& around) {
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    const ScreenBox card = placeLabel(around, size.x + 2.0f * paddingPixels, size.y + 2.0f * paddingPixels);
    list->AddRectFilled(ImVec2(card.left, card.top), ImVec2(card.right, card.bottom), IM_COL32(20, 24, 32, 200),
                        paddingPixels);
    list->AddText(ImVec2(card.left + paddingPixels, card.top + paddingPixels), colour, text.c_str());
    return card;
}

}  // namespace sandbox
