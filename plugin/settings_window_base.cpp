#include "settings_window_base.h"

#include "plugin_names.h"

#include <imgui.h>

std::string SettingsWindowBase::GetSettingsTitle() { return pluginClassName; }

void SettingsWindowBase::AttachGuiContext(std::uintptr_t guiContext) {
    // The host hands its context over as a number, as the SDK's interface has it.
    ImGui::SetCurrentContext(reinterpret_cast<ImGuiContext*>(guiContext));  // NOLINT(performance-no-int-to-ptr)
}
