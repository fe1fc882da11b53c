// The window's car, ball and orbit cameras under a virtual X display (Xvfb, Mesa's software
// OpenGL): what a player sees through each.
#include "freeplay_run.h"
#include "picture.h"
#include "scene_colours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>

namespace {

using testing_support::Args;
using testing_support::Picture;
using testing_support::runWindowed;
using testing_support::scratchFolder;

struct Spot {
    double x = 0, y = 0;
    int count = 0;
    int left = 0, top = 0, right = -1, bottom = -1;  // the box of the pixels found
};

// The centre and extent of the pixels in the box [x0, x1) × [y0, y1) that pass the test.
template <typename Test>
Spot spotOf(const Picture& shot, int x0, int y0, int x1, int y1, Test test) {
    Spot spot;
    spot.left = x1;
    spot.top = y1;
    for (int y = std::max(0, y0); y < std::min(shot.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(shot.width, x1); ++x) {
            const unsigned char* p = shot.at(x, y);
            if (!test(p[0], p[1], p[2])) continue;
            spot.x += x;
            spot.y += y;
            ++spot.count;
            spot.left = std::min(spot.left, x);
            spot.right = std::max(spot.right, x);
            spot.top = std::min(spot.top, y);
            spot.bottom = std::max(spot.bottom, y);
        }
    }
    if (spot.count > 0) spot.x /= spot.count, spot.y /= spot.count;
    return spot;
}

bool isCar(int r, int g, int b) {
    return testing_support::isBody(r, g, b) || testing_support::isRoof(r, g, b) || testing_support::isNoseSide(r, g, b);
}

// A window run of `frames` frames with the configuration and script given, its screenshots
// `names` (taken by the script) read back.
std::map<std::string, Picture> shots(const std::filesystem::path& folder, const std::string& config,
                                     const std::string& script, int frames, const std::vector<std::string>& names,
                                     testing_support::FreeplayResult* result = nullptr) {
    std::ofstream(folder / "c.cfg") << "sandbox_help 0\n" << config;
    std::ofstream(folder / "script.txt") << script;
    const auto run = runWindowed(
        Args("--frames", frames, "--no-history", "--script", folder / "script.txt", "--config", folder / "c.cfg"));
    EXPECT_EQ(run.exitCode, 0) << run.all();
    std::map<std::string, Picture> pictures;
    for (const std::string& name : names)
        EXPECT_TRUE(pictures[name].load(folder / (name + ".png"))) << name << "\n" << run.all();
    if (result) *result = run;
    return pictures;
}

std::string shotLine(const std::filesystem::path& folder, const std::string& name) {
    return "sandbox_screenshot \"" + (folder / (name + ".png")).string() + "\"\n";
}

TEST(WindowCameras, TheBallCameraKeepsTheBallNearTheViewsCentreForThreeSecondsOfARoundWhileTheCarTurns) {
    const std::filesystem::path folder = scratchFolder();
    // The car yaws all the way; the camera stands as near and high as it goes, so that the car, at
    // the view's bottom, never stands in front of the ball as the ball flies past below it.
    std::string script = "QLM_enabled 1\nquelmara\nsandbox_input 0 1 0\n";
    std::vector<std::string> names;
    for (int half = 1; half <= 6; ++half) {
        names.push_back("after_" + std::to_string(half));
        script += "sandbox_wait 60\n" + shotLine(folder, names.back()) + "sandbox_state\n";
    }
    testing_support::FreeplayResult run;
    const auto pictures = shots(folder, "sandbox_camera ball\nsandbox_camera_distance 100\nsandbox_camera_height 200\n",
                                script, 380, names, &run);
    for (const std::string& name : names) {
        const Picture& shot = pictures.at(name);
        const Spot ball = spotOf(shot, 560, 280, 720, 440, testing_support::isBall);
        ASSERT_GT(ball.count, 100) << name << ": the ball is in view";
        EXPECT_NEAR(ball.x, 640.0, 12.0) << name;
        EXPECT_NEAR(ball.y, 360.0, 12.0) << name;
    }
    // The car turned all the while, and the ball flew on (it is not where it started).
    std::set<std::string> rotations, balls;
    for (const std::string& line : run.starting("car.rotation ")) rotations.insert(line);
    for (const std::string& line : run.starting("ball.location ")) balls.insert(line);
    EXPECT_EQ(rotations.size(), names.size()) << run.all();
    EXPECT_EQ(balls.size(), names.size()) << run.all();
}

TEST(WindowCameras, ASavedConfigurationOfTheChaseCameraOpensInTheCarCamera) {
    struct Case {
        const char* camera;
        bool likeTheCarCamera;
    };
    const Case cases[] = {{"chase", true}, {"car", true}, {"orbit", false}, {"ball", false}};
    const std::filesystem::path folder = scratchFolder();
    std::map<std::string, Picture> seen;
    for (const Case& c : cases) {
        const auto pictures = shots(folder, std::string("sandbox_camera ") + c.camera + "\n",
                                    "sandbox_wait 2\n" + shotLine(folder, c.camera), 6, {c.camera});
        seen[c.camera] = pictures.at(c.camera);
    }
    // The same picture but for the status line at the bottom (its frame rate, its camera's name).
    auto view = [](const Picture& shot) {
        return std::vector<unsigned char>(shot.rgb.begin(), shot.rgb.begin() + std::ptrdiff_t{3} * shot.width * 680);
    };
    for (const Case& c : cases) EXPECT_EQ(view(seen[c.camera]) == view(seen["car"]), c.likeTheCarCamera) << c.camera;
}

TEST(WindowCameras, TheArrowSitsOnTheCarInEveryCameraAndFieldOfView) {
    struct Case {
        const char* camera;
        int fov;
    };
    const Case cases[] = {{"car", 60}, {"car", 110}, {"ball", 60}, {"ball", 110}, {"orbit", 90}};
    const std::filesystem::path folder = scratchFolder();
    for (const Case& c : cases) {
        const std::string name = std::string(c.camera) + "_" + std::to_string(c.fov);
        const auto pictures = shots(
            folder, "sandbox_camera " + std::string(c.camera) + "\nsandbox_camera_fov " + std::to_string(c.fov) + "\n",
            "QLM_enabled 1\nquelmara\nsandbox_wait 90\n" + shotLine(folder, name), 95, {name});
        const Picture& shot = pictures.at(name);
        // Below the plugin's texts; the car, and the arrow drawn from where it is.
        const Spot car = spotOf(shot, 0, 300, shot.width, shot.height, isCar);
        const Spot arrow = spotOf(shot, 200, 300, shot.width, shot.height, testing_support::isYellow);
        ASSERT_GT(car.count, 300) << name;
        ASSERT_GT(arrow.count, 20) << name;
        const double across = car.right - car.left, down = car.bottom - car.top;
        EXPECT_NEAR(arrow.x, car.x, across * 0.5) << name << ": the arrow at x " << arrow.x << ", the car at " << car.x;
        EXPECT_NEAR(arrow.y, car.y, down * 0.5) << name << ": the arrow at y " << arrow.y << ", the car at " << car.y;
    }
}

}  // namespace
