// A Dear ImGui context of the host's own, ready to draw without a window: fonts built, display
// size set. The sandbox window feeds it real input; tests feed it simulated input.
#pragma once

#include <imgui.h>

namespace host {

class GuiContext {
public:
    explicit GuiContext(ImVec2 displaySize = ImVec2(1280.0f, 720.0f));
    ~GuiContext();
    GuiContext(const GuiContext&) = delete;
    GuiContext& operator=(const GuiContext&) = delete;

    ImGuiContext* context() const { return context_; }
    // Makes this context the host's current one.
    void makeCurrent() const { ImGui::SetCurrentContext(context_); }

private:
    ImGuiContext* context_ = nullptr;
};

}  // namespace host
