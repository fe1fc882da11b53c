#include "sandbox_settings_page.h"

#include "window_variables.h"

#include <fmt/format.h>
#include <imgui.h>

namespace sandbox {

void drawSandboxSettings(host::Console& console) {
    ImGui::TextUnformatted("Camera");
    const CameraSettings settings = cameraSettings(console);
    for (const CameraVariable& setting : cameraVariables) {
        float value = settings.*setting.field;
        if (ImGui::SliderFloat(setting.label, &value, setting.range.min, setting.range.max, "%.2f",
                               ImGuiSliderFlags_AlwaysClamp)) {
            console.setValue(console.find(setting.name), fmt::format("{}", value));
        }
    }
}

}  // namespace sandbox
