// The controller settings through the real window: the virtual pad's stick, the dead zone and the
// aerial sensitivity as the console sets them (clamped to their ranges), and the input that turned
// the car on the last tick, as sandbox_state reads it out beside the status line.
#include "freeplay_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

using testing_support::Args;
using testing_support::runWindowed;
using testing_support::scratchFolder;

struct Case {
    const char* deadZone;  // as typed at the console
    const char* sensitivity;
    double stickX, stickY;  // the pad's left stick (Y pulled back lifts the nose)
    double yaw, pitch;      // the input that turns the car
};

TEST(ControllerSettings, TheStickGoesThroughTheDeadZoneAndTheAerialSensitivity) {
    const Case cases[] = {
        // The defaults: a dead zone of 0.1, the travel past it stretched to full; sensitivity 1.
        {"0.1", "1", 0.05, 0.0, 0.0, 0.0},
        {"0.1", "1", 0.55, -0.55, 0.5, -0.5},
        {"0.1", "1", 1.0, 0.0, 1.0, 0.0},
        // A wider dead zone: its edge is still none, halfway past it half.
        {"0.2", "1", 0.2, 0.0, 0.0, 0.0},
        {"0.2", "1", -0.6, 0.6, -0.5, 0.5},
        // Sensitivity above 1: more input for the same travel, full before the stick's end.
        {"0", "1.5", 0.4, -0.5, 0.6, -0.75},
        {"0", "1.5", 0.8, 0.0, 1.0, 0.0},
        {"0.2", "2", 0.4, 0.7, 0.5, 1.0},
        // A dead zone of the whole travel gives no input at all.
        {"1", "1", 1.0, -1.0, 0.0, 0.0},
        // Out of range, each stops at its bound: 1 to 10 for the sensitivity, 0 to 1 for the zone.
        {"0.1", "0.5", 0.55, 0.0, 0.5, 0.0},
        {"0", "25", 0.05, 0.0, 0.5, 0.0},
        {"1.5", "1", 1.0, 0.0, 0.0, 0.0},
        {"-0.5", "1", 0.01, 0.0, 0.01, 0.0},
    };
    std::ostringstream script;
    script << "sandbox_pad attach\nsandbox_wait 3\n";
    for (const Case& c : cases) {
        script << "sandbox_stick_dead_zone " << c.deadZone << "\nsandbox_aerial_sensitivity " << c.sensitivity
               << "\nsandbox_pad stick " << c.stickX << " " << c.stickY << "\nsandbox_wait 2\nsandbox_state\n";
    }
    const std::filesystem::path folder = scratchFolder();
    std::ofstream(folder / "script.txt") << script.str();
    const auto run = runWindowed(Args("--frames", 3 + 3 * static_cast<int>(std::size(cases)) + 10, "--script",
                                      folder / "script.txt", "--config", folder / "c.cfg"));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const auto inputs = run.starting("input ");
    ASSERT_EQ(inputs.size(), std::size(cases)) << run.all();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "dead zone " << c.deadZone << ", sensitivity " << c.sensitivity << ", stick "
                                        << c.stickX << " " << c.stickY);
        double pitch = 0, yaw = 0, roll = 0;
        ASSERT_EQ(std::sscanf(inputs[i].c_str(), "input %lf %lf %lf", &pitch, &yaw, &roll), 3) << inputs[i];
        // The pad's axes and the stored input each hold steps of 1/32767.
        EXPECT_NEAR(yaw, c.yaw, 2e-4);
        EXPECT_NEAR(pitch, c.pitch, 2e-4);
        EXPECT_EQ(roll, 0.0);
    }
}

TEST(ControllerSettings, TheDefaultsAreTheGamesAndWriteconfigSavesAChange) {
    const std::filesystem::path folder = scratchFolder();
    const std::filesystem::path config = folder / "c.cfg";
    const auto first = testing_support::runFreeplay(
        "sandbox_stick_dead_zone\nsandbox_aerial_sensitivity\nsandbox_aerial_sensitivity 1.4\nwriteconfig\n",
        Args("--config", config));
    ASSERT_EQ(first.exitCode, 0) << first.all();
    EXPECT_TRUE(first.has("sandbox_stick_dead_zone \"0.1\"")) << first.all();
    EXPECT_TRUE(first.has("sandbox_aerial_sensitivity \"1\"")) << first.all();
    const std::string text = testing_support::fileText(config);
    EXPECT_NE(text.find("sandbox_aerial_sensitivity \"1.4\"\n"), std::string::npos) << text;
}

}  // namespace
