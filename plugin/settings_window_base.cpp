#include "settings_window_base.h"

#include "plugin_names.h"

#include <imgui.h>

std::string SettingsWindowBase::GetSettingsTitle() { return pluginClassName; }

void SettingsWindowBase::AttachGuiContext(std::uintptr_t guiContext) {
    ImGui::SetCurrentContext(reinterpret_cast<ImGuiContext*>(guiContext));
}
