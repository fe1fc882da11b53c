/*
 * Builds a Dear ImGui context and its fonts up front, then hands the current-context slot back to
 * whichever context held it; with none before, the new one stays current.
 */
#include "gui_context.h"

namespace host {

GuiContext::GuiContext(ImVec2 displaySize) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = displaySize;
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;  // no settings file beside the program
    io.LogFilename = nullptr;
    for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // The pixels go unused: asking for them builds the font atlas, which must exist before a frame
    // can start.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (previous) ImGui::SetCurrentContext(previous);
}

GuiContext::~GuiContext() { ImGui::DestroyContext(context_); }

}  // namespace host
