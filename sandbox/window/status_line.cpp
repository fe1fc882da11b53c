#include "status_line.h"

#include <fmt/format.h>
#include <imgui.h>

namespace sandbox {

namespace {
// The text's distance from the display's bottom edge, pixels.
constexpr float bottomOffsetPixels = 20.0f;
}  // namespace

std::string statusText(float framesPerSecond, const AirInput& applied, const std::string& source, int pads,
                       const std::string& camera, const std::string& par) {
    return fmt::format(
        "{:.0f} fps   {}{}pitch {:+.2f}  yaw {:+.2f}  roll {:+.2f}  ({})   pads {}   {} camera   "
        "F2 windows",
        framesPerSecond, par, par.empty() ? "" : "   ", applied.pitch, applied.yaw, applied.roll, source, pads, camera);
}

void drawStatusLine(const std::string& text) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::GetForegroundDrawList()->AddText(ImVec2(8.0f, io.DisplaySize.y - bottomOffsetPixels),
                                            IM_COL32(230, 230, 230, 255), text.c_str());
}

}  // namespace sandbox
