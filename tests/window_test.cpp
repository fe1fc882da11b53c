// The sandbox window under a virtual X display (Xvfb, with Mesa's software OpenGL): what a person
// would see on screen.
#include "freeplay_run.h"
#include "gui_driver.h"

#include "host.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace {

using testing_support::scratchFolder;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    bool load(const std::filesystem::path& path) {
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
        if (!data) return false;
        rgb.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        stbi_image_free(data);
        return true;
    }
    // How many pixels in the box [x0, x1) × [y0, y1) pass the test.
    template <typename Test>
    int count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                               static_cast<std::size_t>(x)) * 3];
                n += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        }
        return n;
    }
};

bool isYellow(int r, int g, int b) { return r >= 250 && g >= 250 && b <= 8; }
// The wedge's two oranges, and not the table heading's or the replay notice's.
bool isWedgeOrange(int r, int g, int b) { return r >= 250 && (std::abs(g - 64) <= 4 || std::abs(g - 128) <= 4) && b <= 8; }

// Runs freeplay in a window on a virtual display of its own. Under the leak checker, the system's
// graphics stack (Mesa, X11, SDL) leaks from libraries it has unloaded by the time the check runs,
// where no suppression can name them; the window run leaves leak checking to the headless tests.
testing_support::FreeplayResult runWindowed(const std::string& args) {
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string environment =
        sanitizerOptions ? "env ASAN_OPTIONS='" + std::string(sanitizerOptions) + ":detect_leaks=0' " : "";
    return testing_support::runCommand(environment + "xvfb-run -a -s '-screen 0 1280x720x24' " +
                                       std::string(testing_support::freeplayPath) + " " + args + " < /dev/null");
}

TEST(Window, AScreenshotShowsTheSceneWithTheArrowsYellowAndOrange) {
    const std::filesystem::path folder = scratchFolder();
    const auto run = runWindowed("--frames 240 --autopilot --screenshot '" + (folder / "shot.png").string() +
                                 "' --config '" + (folder / "c.cfg").string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.all();
    Picture shot;
    ASSERT_TRUE(shot.load(folder / "shot.png"));
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 720);

    // Not blank: the sky, the floor grid, the car and the texts make many colours.
    std::set<int> colours;
    for (std::size_t i = 0; i < shot.rgb.size(); i += 3 * 7) {
        colours.insert(shot.rgb[i] << 16 | shot.rgb[i + 1] << 8 | shot.rgb[i + 2]);
    }
    EXPECT_GT(colours.size(), 50u);
    // The arrow stands around the car, left of the host's windows and clear of the texts.
    EXPECT_GT(shot.count(250, 260, 780, 480, isYellow), 20);
    EXPECT_GT(shot.count(250, 260, 780, 480, isWedgeOrange), 5);
}

TEST(Window, ClickingEnablePluginInTheSettingsWindowStartsTheTraining) {
    // Where the check box is: the host draws the same settings window headless, at the same place.
    host::Host layoutHost;
    ASSERT_FALSE(layoutHost.loadPlugin(QUELMARA_PLUGIN_PATH));
    testing_support::GuiDriver layout(layoutHost);
    const auto box = layout.locate("Enable plugin");
    ASSERT_TRUE(box.has_value());
    layoutHost.unloadAll();

    const std::filesystem::path folder = scratchFolder();
    std::ofstream(folder / "script.txt") << "sandbox_wait 5\n"
                                         << "sandbox_click " << static_cast<int>(box->centre.x) << " "
                                         << static_cast<int>(box->centre.y) << "\n"
                                         << "sandbox_wait 10\n"
                                         << "QLM_enabled\n"
                                         << "sandbox_state\n";
    const auto run = runWindowed("--frames 60 --script '" + (folder / "script.txt").string() + "' --screenshot '" +
                                 (folder / "shot.png").string() + "' --config '" + (folder / "c.cfg").string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_TRUE(run.has("QLM_enabled \"1\"")) << run.all();
    EXPECT_TRUE(run.has("drawables 1"));
    EXPECT_TRUE(run.has("car.location 0 2000 1000"));
    Picture shot;
    ASSERT_TRUE(shot.load(folder / "shot.png"));
    EXPECT_GT(shot.count(250, 260, 780, 480, isYellow), 20) << "the arrow is drawn";
}

TEST(Window, APadPluggedInWhileRunningSteersAndUnpluggingItLetsGo) {
    const std::filesystem::path folder = scratchFolder();
    std::ofstream(folder / "script.txt") << "sandbox_pad attach\n"
                                         << "sandbox_wait 5\n"
                                         << "sandbox_pad stick 0 1   # pulled back: the nose lifts\n"
                                         << "sandbox_wait 20\n"
                                         << "sandbox_state\n"
                                         << "sandbox_pad detach\n"
                                         << "sandbox_wait 30\n"
                                         << "sandbox_state\n"
                                         << "sandbox_pad attach\n"
                                         << "sandbox_wait 5\n"
                                         << "sandbox_pad shoulders 0 1   # the right one rolls right\n"
                                         << "sandbox_wait 10\n"
                                         << "sandbox_state\n";
    const auto run = runWindowed("--frames 90 --script '" + (folder / "script.txt").string() + "' --config '" +
                                 (folder / "c.cfg").string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const auto rotations = run.starting("car.rotation ");
    const auto spins = run.starting("car.angular_velocity ");
    ASSERT_EQ(rotations.size(), 3u) << run.all();
    ASSERT_EQ(spins.size(), 3u);
    int pitch[3], yaw[3], roll[3];
    float spin[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(std::sscanf(rotations[i].c_str(), "car.rotation %d %d %d", &pitch[i], &yaw[i], &roll[i]), 3);
        float x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(spins[i].c_str(), "car.angular_velocity %f %f %f", &x, &y, &z), 3);
        spin[i] = std::sqrt(x * x + y * y + z * z);
    }
    EXPECT_GT(pitch[0], 500);
    EXPECT_EQ(yaw[0], 0);
    EXPECT_EQ(roll[0], 0);
    EXPECT_LT(spin[1], spin[0] * 0.7f) << "unplugged: no input, the spin dies down";
    EXPECT_GT(roll[2], 500) << "plugged in again: the shoulder rolls the car";
}

}  // namespace
