// The settings-window part of the plugin: the title and the GUI context hook. The page itself
// is the plugin class's RenderSettings.
#pragma once

#include <pluginsdk.h>

#include <cstdint>
#include <string>

class SettingsWindowBase : public BakkesMod::Plugin::PluginSettingsWindow {
public:
    // "Quelmara", the same text as the plugin-info record's class name.
    std::string GetSettingsTitle() override;
    // Makes the host's Dear ImGui context current for the plugin's own copy of Dear ImGui.
    void AttachGuiContext(std::uintptr_t guiContext) override;
};
