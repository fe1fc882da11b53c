#include "console_window.h"

#include "sandbox.h"

#include <imgui.h>

#include <cstring>

namespace sandbox {

namespace {
constexpr std::size_t historyKept = 100;
}

int ConsoleWindow::onInputEvent(ImGuiInputTextCallbackData* data) {
    auto* self = static_cast<ConsoleWindow*>(data->UserData);
    if (data->EventFlag != ImGuiInputTextFlags_CallbackHistory || self->history_.empty()) return 0;
    const int newest = static_cast<int>(self->history_.size()) - 1;
    if (data->EventKey == ImGuiKey_UpArrow) {
        self->historyAt_ = self->historyAt_ < 0 ? newest : std::max(0, self->historyAt_ - 1);
    } else if (data->EventKey == ImGuiKey_DownArrow) {
        self->historyAt_ = self->historyAt_ < 0 || self->historyAt_ >= newest ? -1 : self->historyAt_ + 1;
    }
    data->DeleteChars(0, data->BufTextLen);
    if (self->historyAt_ >= 0) data->InsertChars(0, self->history_[static_cast<std::size_t>(self->historyAt_)].c_str());
    return 0;
}

void ConsoleWindow::draw() {
    ImGui::SetNextWindowPos(ImVec2(800.0f, 440.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(460.0f, 250.0f), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Console")) {
        ImGui::End();
        return;
    }
    const float inputHeight = ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("log", ImVec2(0.0f, -inputHeight), false, ImGuiWindowFlags_HorizontalScrollbar);
    const auto& lines = sandbox_.host().console().lines();
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(lines.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            ImGui::TextUnformatted(lines[static_cast<std::size_t>(i)].c_str());
        }
    }
    // A new line scrolls to the newest, also once the log is full and its size no longer grows.
    if (lines.pushed() != linesSeen_) {
        ImGui::SetScrollHereY(1.0f);
        linesSeen_ = lines.pushed();
    }
    ImGui::EndChild();

    ImGui::SetNextItemWidth(-1.0f);
    const ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackHistory;
    if (ImGui::InputText("##command", input_, sizeof input_, flags, &ConsoleWindow::onInputEvent, this)) {
        const std::string line = input_;
        input_[0] = '\0';
        historyAt_ = -1;
        if (!line.empty()) {
            if (history_.empty() || history_.back() != line) history_.push_back(line);
            if (history_.size() > historyKept) history_.erase(history_.begin());
            sandbox_.host().console().log("] " + line);
            sandbox_.runLine(line);
        }
        ImGui::SetKeyboardFocusHere(-1);
    }
    ImGui::End();
}

}  // namespace sandbox
