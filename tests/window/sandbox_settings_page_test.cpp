// The sandbox's settings page beside the plugin's, in a real Dear ImGui frame: its Camera section's
// sliders set the camera's variables at once, and a value past a setting's range is kept to it with
// one console line, whether it comes from a slider or the console.
#include "gui_driver.h"

#include "sandbox.h"
#include "sandbox_settings_page.h"
#include "window_variables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string value(const sandbox::Sandbox& box, const char* name) {
    const host::Variable* variable = const_cast<sandbox::Sandbox&>(box).host().console().variable(name);
    return variable ? variable->value : "(none)";
}

long long linesSaying(sandbox::Sandbox& box, const std::string& text) {
    const auto& lines = box.host().console().lines();
    return std::count(lines.begin(), lines.end(), text);
}

TEST(SandboxSettingsPage, TheCameraSlidersSetTheirSettingsAndAValuePastARangeIsKeptToItWithOneLine) {
    sandbox::Sandbox box("");
    ASSERT_TRUE(box.loadPlugin(QUELMARA_PLUGIN_PATH));
    testing_support::GuiDriver gui{box.host()};
    gui.window().addPage(sandbox::sandboxSettingsTitle, [&box] { sandbox::drawSandboxSettings(box.host().console()); });
    const std::string pluginPage = gui.frame();
    EXPECT_NE(pluginPage.find("Enable plugin"), std::string::npos) << "the plugin's page comes first";
    EXPECT_EQ(pluginPage.find("Transition speed"), std::string::npos) << pluginPage;
    ASSERT_TRUE(gui.click(sandbox::sandboxSettingsTitle));
    const std::string page = gui.frame();
    EXPECT_NE(page.find("Camera"), std::string::npos) << page;
    EXPECT_EQ(page.find("Enable plugin"), std::string::npos) << "not in the plugin's page";
    for (const sandbox::CameraVariable& setting : sandbox::cameraVariables)
        EXPECT_NE(page.find(setting.label), std::string::npos) << setting.label;

    struct Case {
        const char* variable;
        const char* label;
        std::string typed;  // through the slider, or (empty label) at the console
        const char* stored;
        std::string line;  // the console line it says; empty: none
    };
    const Case cases[] = {
        {"sandbox_camera_fov", "Field of view (across)", "75", "75", ""},
        {"sandbox_camera_fov", "Field of view (across)", "200", "110", ""},  // the slider keeps to it
        {"sandbox_camera_angle", nullptr, "-40", "-15", "sandbox_camera_angle \"-40\" is below its range: set to -15"},
        {"sandbox_camera_fov", nullptr, "200", "110", "sandbox_camera_fov \"200\" is above its range: set to 110"},
        {"sandbox_camera_stiffness", nullptr, "0.25", "0.25", ""},
        {"sandbox_camera_transition_speed", nullptr, "3", "2",
         "sandbox_camera_transition_speed \"3\" is above its range: set to 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.label) {
            ASSERT_TRUE(gui.typeIntoSlider(c.label, c.typed));
        } else {
            box.runLine(std::string(c.variable) + " " + c.typed);
        }
        EXPECT_EQ(value(box, c.variable), c.stored);
        if (!c.line.empty()) {
            EXPECT_EQ(linesSaying(box, c.line), 1);
        }
    }
}

}  // namespace
