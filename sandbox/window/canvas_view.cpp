#include "canvas_view.h"

namespace sandbox {

namespace {

// The default font's height at scale 1, in pixels.
constexpr float canvasFontPixels = 13.0f;

ImU32 colour(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }

}  // namespace

void drawCanvas(ImDrawList* list, std::span<const host::CanvasCall> calls) {
    ImU32 current = colour(255, 255, 255);
    ImVec2 position(0.0f, 0.0f);
    for (const host::CanvasCall& call : calls) {
        switch (call.kind) {
            case host::CanvasCall::Kind::SetColor:
                current = colour(call.red, call.green, call.blue, call.alpha);
                break;
            case host::CanvasCall::Kind::SetPosition:
                position = ImVec2(call.position.X, call.position.Y);
                break;
            case host::CanvasCall::Kind::DrawString:
                list->AddText(ImGui::GetFont(), canvasFontPixels * call.yScale, position, current, call.text.c_str());
                break;
            case host::CanvasCall::Kind::DrawLine:
                list->AddLine(ImVec2(static_cast<float>(call.from.X), static_cast<float>(call.from.Y)),
                              ImVec2(static_cast<float>(call.to.X), static_cast<float>(call.to.Y)), current, 2.0f);
                break;
            case host::CanvasCall::Kind::Project:
                break;
        }
    }
}

}  // namespace sandbox
