#include "settings_window.h"

#include "host.h"
#include "plugin_library.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>

namespace host {

namespace {

// Draws a page; with `pageText`, its text as Dear ImGui logs it is stored there.
void drawLogged(const std::function<void()>& drawPage, std::string* pageText) {
    if (!pageText) return drawPage();
    // Dear ImGui ends a log when any top-level window ends, a tooltip's included, and then hands
    // the text to the clipboard: catch it there. A tooltip therefore ends the text.
    pageText->clear();
    ImGuiIO& io = ImGui::GetIO();
    const auto previousFunction = io.SetClipboardTextFn;
    void* const previousData = io.ClipboardUserData;
    io.SetClipboardTextFn = [](void* target, const char* text) { *static_cast<std::string*>(target) += text; };
    io.ClipboardUserData = pageText;
    ImGui::LogToClipboard();
    drawPage();
    ImGui::LogFinish();
    io.SetClipboardTextFn = previousFunction;
    io.ClipboardUserData = previousData;
}

}  // namespace

void SettingsWindow::draw(ImGuiContext* context, std::string* pageText) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x - cornerMargin, cornerMargin), ImGuiCond_FirstUseEver, ImVec2(1.0f, 0.0f));
    if (!ImGui::Begin("Plugins", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::End();
        return;
    }
    LoadedPlugin* shown = nullptr;
    for (const std::string& name : host_.loadedPlugins()) {
        LoadedPlugin* loaded = host_.plugin(name);
        if (!loaded || !loaded->settingsWindow()) continue;
        if (selected_.empty() || !host_.plugin(selected_)) selected_ = name;
        const std::string title = loaded->settingsWindow()->GetSettingsTitle();
        if (ImGui::Selectable(title.c_str(), !chosenPage_ && selected_ == name)) {
            selected_ = name;
            chosenPage_ = nullptr;
        }
        if (selected_ == name) shown = loaded;
    }
    for (const OwnPage& page : pages_) {
        if (ImGui::Selectable(page.title.c_str(), chosenPage_ == &page)) chosenPage_ = &page;
    }
    ImGui::Separator();
    if (chosenPage_) {
        drawLogged(chosenPage_->draw, pageText);
    } else if (shown) {
        shown->settingsWindow()->AttachGuiContext(reinterpret_cast<std::uintptr_t>(context));
        drawLogged([shown] { shown->settingsWindow()->RenderSettings(); }, pageText);
    } else {
        ImGui::TextUnformatted("No plugin with a settings page is loaded.");
    }
    ImGui::End();
}

void SettingsWindow::addPage(std::string title, std::function<void()> drawPage) {
    chosenPage_ = nullptr;  // the vector may move its pages
    pages_.push_back(OwnPage{std::move(title), std::move(drawPage)});
}

}  // namespace host
