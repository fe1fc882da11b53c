// The text one Dear ImGui frame draws, for tests of windows without a display. Dear ImGui ends a
// log with the window and hands its text to the clipboard: caught there.
#pragma once

#include <imgui.h>

#include <string>

namespace testing_support {

// Runs one frame on the current ImGui context, calling `draw` inside it, and returns its text.
template <typename Draw>
std::string drawnText(Draw draw) {
    std::string text;
    ImGuiIO& io = ImGui::GetIO();
    const auto previousFunction = io.SetClipboardTextFn;
    void* const previousData = io.ClipboardUserData;
    io.SetClipboardTextFn = [](void* target, const char* logged) { *static_cast<std::string*>(target) += logged; };
    io.ClipboardUserData = &text;
    ImGui::NewFrame();
    ImGui::LogToClipboard();
    draw();
    ImGui::LogFinish();
    ImGui::Render();
    io.SetClipboardTextFn = previousFunction;
    io.ClipboardUserData = previousData;
    return text;
}

}  // namespace testing_support
