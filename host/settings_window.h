// The host's plugin settings window: the loaded plugins listed by their settings titles, and
// the chosen plugin's page, drawn by the plugin itself on the host's Dear ImGui context. Whoever
// shows the window may list pages of its own after the plugins' (the sandbox's settings).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ImGuiContext;

namespace host {

class Host;

class SettingsWindow {
public:
    // The window first appears this far from the display's top right corner, in pixels. It
    // always takes the size of its contents, so that no line or widget of a page is cut off.
    static constexpr float cornerMargin = 20.0f;

    explicit SettingsWindow(Host& host) : host_(host) {}

    // Draws the window into the current frame of `context`; call between ImGui::NewFrame and
    // ImGui::Render. With `pageText`, the page's text as Dear ImGui logs it is stored there, up
    // to and including the first tooltip shown.
    void draw(ImGuiContext* context, std::string* pageText = nullptr);

    // A page of the host's own, listed after the plugins' under `title`; `drawPage` draws its
    // widgets in the window when it is chosen.
    void addPage(std::string title, std::function<void()> drawPage);

private:
    struct OwnPage {
        std::string title;
        std::function<void()> draw;
    };
    Host& host_;
    // The class name of the plugin whose page is shown; the first plugin by default.
    std::string selected_;
    std::vector<OwnPage> pages_;
    // The own page shown instead of a plugin's, if one is chosen.
    const OwnPage* chosenPage_ = nullptr;
};

}  // namespace host
