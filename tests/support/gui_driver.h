// Drives the host's settings window on a real, headless Dear ImGui context, as a user would:
// the mouse moved, pressed and released over widgets across frames, keys typed.
#pragma once

#include "gui_context.h"
#include "host.h"
#include "settings_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace testing_support {

class GuiDriver {
public:
    explicit GuiDriver(host::Host& host) : window_(host) {}
    // The settings window it draws, for pages of the host's own to be added as a host adds them.
    host::SettingsWindow& window() { return window_; }

    // One GUI frame with the current input. Returns the page's text as Dear ImGui logs it.
    std::string frame() {
        gui_.makeCurrent();
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        io.KeyCtrl = ctrl;
        io.KeysDown[ImGuiKey_Enter] = enter;
        for (char c : typed) io.AddInputCharacter(static_cast<unsigned>(c));
        typed.clear();
        ImGui::NewFrame();
        std::string text;
        window_.draw(gui_.context(), &text);
        ImGui::Render();
        lastText = text;
        ++framesDrawn_;
        return text;
    }

    // The host's "Plugins" window, as drawn by the last frame.
    ImGuiWindow* pluginsWindow() {
        gui_.makeCurrent();
        return ImGui::FindWindowByName("Plugins");
    }
    // The Dear ImGui identity of a widget of the page: its label within the window.
    ImGuiID idOf(const char* label) { return ImHashStr(label, 0, pluginsWindow()->ID); }
    ImGuiID hoveredId() {
        gui_.makeCurrent();
        return ImGui::GetCurrentContext()->HoveredId;
    }

    // Sweeps the mouse down the window's left edge and then across, and returns where the widget
    // with that label reacts to the mouse: its centre and its width. Nothing if it is not there.
    struct Place {
        ImVec2 centre;
        float width;
    };
    [[nodiscard]] std::optional<Place> locate(const char* label) {
        // The window takes its size from its contents, and its place from its size, over its
        // first frames.
        while (framesDrawn_ < settlingFrames || !pluginsWindow()) frame();
        ImGuiWindow* w = pluginsWindow();
        const ImGuiID id = idOf(label);
        const float x = w->Pos.x + w->WindowPadding.x + 3.0f;
        const auto [top, bottom] = sweep(id, w->Pos.y, w->Pos.y + w->Size.y, [x](float y) { return ImVec2(x, y); });
        if (top > bottom) return std::nullopt;
        const float y = (top + bottom) * 0.5f;
        const auto [left, right] = sweep(id, w->Pos.x, w->Pos.x + w->Size.x, [y](float sx) { return ImVec2(sx, y); });
        return Place{ImVec2((left + right) * 0.5f, y), right - left + 1.0f};
    }

    // Moves the mouse along a line, one frame a pixel, and returns the first and last steps at
    // which the widget `id` is hovered (first > last when it never is).
    template <typename PointAt>
    std::pair<float, float> sweep(ImGuiID id, float from, float to, PointAt pointAt) {
        float first = 1.0f, last = 0.0f;
        for (float step = from; step < to; step += 1.0f) {
            mouse = pointAt(step);
            frame();
            if (hoveredId() != id) continue;
            if (first > last) first = step;
            last = step;
        }
        return {first, last};
    }

    // Moves there, presses and releases the left button, one frame each.
    void clickAt(ImVec2 at) {
        mouse = at;
        down = false;
        frame();
        down = true;
        frame();
        down = false;
        frame();
    }
    [[nodiscard]] bool click(const char* label) {
        const std::optional<Place> place = locate(label);
        if (!place) return false;
        clickAt(place->centre);
        return true;
    }
    // Hovers the widget for two frames and returns the page text of the second.
    std::string hover(const char* label) {
        const std::optional<Place> place = locate(label);
        if (!place) return {};
        mouse = place->centre;
        frame();
        return frame();
    }

    // Picks item `index` of the open combo box's list.
    [[nodiscard]] bool pickOpenComboItem(int index) {
        gui_.makeCurrent();
        ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
        if (!popup || !popup->Active) return false;
        std::vector<std::pair<ImGuiID, float>> items;
        for (float y = popup->Pos.y; y < popup->Pos.y + popup->Size.y; y += 1.0f) {
            mouse = ImVec2(popup->Pos.x + popup->Size.x * 0.5f, y);
            frame();
            const ImGuiID id = hoveredId();
            if (id != 0 && (items.empty() || items.back().first != id)) items.emplace_back(id, y);
        }
        if (index < 0 || index >= static_cast<int>(items.size())) return false;
        clickAt(ImVec2(popup->Pos.x + popup->Size.x * 0.5f, items[static_cast<std::size_t>(index)].second + 2.0f));
        return true;
    }

    // Control-clicks a slider, types the text and presses Enter.
    [[nodiscard]] bool typeIntoSlider(const char* label, const std::string& text) {
        const std::optional<Place> place = locate(label);
        if (!place) return false;
        ctrl = true;
        clickAt(place->centre);
        ctrl = false;
        frame();
        typed = text;
        frame();
        enter = true;
        frame();
        enter = false;
        frame();
        return true;
    }

    ImVec2 mouse = ImVec2(-100.0f, -100.0f);
    bool down = false;
    bool ctrl = false;
    bool enter = false;
    std::string typed;
    std::string lastText;

private:
    static constexpr int settlingFrames = 3;
    int framesDrawn_ = 0;
    host::GuiContext gui_;
    host::SettingsWindow window_;
};

}  // namespace testing_support
