#include "help_overlay.h"

#include "window_variables.h"

#include <fmt/format.h>
#include <imgui.h>

namespace sandbox {

namespace {

// The card's distance from the view's left edge, and from its bottom edge (above the status line),
// pixels: clear of the held car, the plugin's texts and the tool windows at the default size.
constexpr float leftOffsetPixels = 8.0f;
constexpr float bottomOffsetPixels = 30.0f;
// The start prompt's centre, as a share of the view's height from its top: above the car, below
// where the plugin's texts begin.
constexpr float promptHeightShare = 0.3f;
constexpr float promptFontScale = 1.4f;
constexpr float cardOpacity = 0.75f;

std::string valueOf(const host::Console& console, const char* name) {
    const host::Variable* variable = name && *name ? console.variable(name) : nullptr;
    return variable ? variable->value : std::string();
}

std::string bound(const host::Console& console, Action action) {
    for (const Binding& binding : bindings) {
        if (binding.action != action) continue;
        std::string key = valueOf(console, binding.keyVariable);
        const std::string button = valueOf(console, binding.buttonVariable);
        if (button.empty()) return key;
        return key.empty() ? "pad " + button : fmt::format("{} / pad {}", key, button);
    }
    return {};
}

// Begins a card over the view: a window without decoration or input, sized to its text, its
// `pivot` at `at`. End it with ImGui::End() whatever this returns.
bool beginCard(const char* name, ImVec2 at, ImVec2 pivot) {
    ImGui::SetNextWindowPos(at, ImGuiCond_Always, pivot);
    ImGui::SetNextWindowBgAlpha(cardOpacity);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    return ImGui::Begin(name, nullptr, flags);
}

}  // namespace

std::vector<std::string> helpLines(const host::Console& console) {
    auto pair = [&console](Action first, const char* firstWay, Action second, const char* secondWay) {
        return fmt::format("{} {}, {} {}", bound(console, first), firstWay, bound(console, second), secondWay);
    };
    return {
        fmt::format("Start the training: {}", bound(console, Action::StartTraining)),
        fmt::format("Pitch: {}   Yaw: {}   (or the left stick)", pair(Action::PitchDown, "down", Action::PitchUp, "up"),
                    pair(Action::YawLeft, "left", Action::YawRight, "right")),
        fmt::format("Roll: {}   Air roll, held: {}", pair(Action::RollLeft, "left", Action::RollRight, "right"),
                    bound(console, Action::AirRoll)),
        fmt::format("Autopilot: {}   Ball camera: {}   Orbit camera: {}, right-drag, {} resets",
                    bound(console, Action::ToggleAutopilot), bound(console, Action::ToggleBallCamera),
                    bound(console, Action::SwitchCamera), bound(console, Action::ResetCamera)),
        fmt::format("Ghost (off, par, your best): {}", bound(console, Action::CycleGhost)),
        "Turn the car onto the arrow.   F2: tool windows   H: hide this card",
    };
}

std::string startPrompt(const host::Console& console) {
    for (const Binding& binding : bindings) {
        if (binding.action != Action::StartTraining) continue;
        const std::string key = valueOf(console, binding.keyVariable);
        const std::string button = valueOf(console, binding.buttonVariable);
        if (key.empty() && button.empty()) return "Type quelmara in the console (F2) to start the training";
        if (button.empty()) return fmt::format("Press {} to start the training", key);
        if (key.empty()) return fmt::format("Press {} on a pad to start the training", button);
        return fmt::format("Press {} (or {} on a pad) to start the training", key, button);
    }
    return {};
}

void drawStartPrompt(const host::Console& console) {
    const ImGuiIO& io = ImGui::GetIO();
    if (beginCard("Start", ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * promptHeightShare), ImVec2(0.5f, 0.5f))) {
        ImGui::SetWindowFontScale(promptFontScale);
        ImGui::TextUnformatted(startPrompt(console).c_str());
    }
    ImGui::End();
}

bool switchedOn(const host::Console& console, const char* variable) { return valueOf(console, variable) == "1"; }

void toggleSwitch(host::Console& console, const char* variable) {
    console.setValue(console.find(variable), switchedOn(console, variable) ? "0" : "1");
}

void drawHelp(const host::Console& console) {
    if (!switchedOn(console, helpVariable)) return;
    const ImGuiIO& io = ImGui::GetIO();
    if (beginCard("Controls", ImVec2(leftOffsetPixels, io.DisplaySize.y - bottomOffsetPixels), ImVec2(0.0f, 1.0f))) {
        for (const std::string& line : helpLines(console)) ImGui::TextUnformatted(line.c_str());
    }
    ImGui::End();
}

}  // namespace sandbox
