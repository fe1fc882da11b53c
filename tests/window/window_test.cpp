// The sandbox window under a virtual X display (Xvfb, with Mesa's software OpenGL): what a person
// would see on screen.
#include "freeplay_run.h"
#include "gui_driver.h"
#include "picture.h"
#include "scene_colours.h"

#include "camera_rig.h"
#include "host.h"
#include "line_reader.h"
#include "sandbox_settings_page.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sys/stat.h>

namespace {

using testing_support::Args;
using testing_support::scratchFolder;

using testing_support::Picture;

using testing_support::isBall;
using testing_support::isBody;
using testing_support::isNoseSide;
using testing_support::isRoof;
using testing_support::isWedgeOrange;
using testing_support::isYellow;
using testing_support::onScreen;

const Vector2 heldCar = onScreen(holdPoint);

using testing_support::runWindowed;

TEST(Window, AScreenshotShowsTheSceneWithTheArrowsYellowAndOrange) {
    const std::filesystem::path folder = scratchFolder();
    std::ofstream(folder / "c.cfg") << testing_support::fixedViewLine;
    const auto run = runWindowed(
        Args("--frames", 240, "--autopilot", "--screenshot", folder / "shot.png", "--config", folder / "c.cfg"));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    Picture shot;
    ASSERT_TRUE(shot.load(folder / "shot.png"));
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 720);

    // Not blank: the sky, the floor grid, the car and the texts make many colours.
    std::set<int> colours;
    for (std::size_t i = 0; i < shot.rgb.size(); i += std::size_t{3} * 7) {
        colours.insert(shot.rgb[i] << 16 | shot.rgb[i + 1] << 8 | shot.rgb[i + 2]);
    }
    EXPECT_GT(colours.size(), 50u);
    // The arrow stands around the car, left of the host's windows and clear of the texts.
    EXPECT_GT(shot.count(heldCar.X - 200, heldCar.Y - 150, heldCar.X + 200, heldCar.Y + 150, isYellow), 20);
    EXPECT_GT(shot.count(heldCar.X - 200, heldCar.Y - 150, heldCar.X + 200, heldCar.Y + 150, isWedgeOrange), 5);
}

TEST(Window, ClickingEnablePluginInTheSettingsWindowStartsTheTraining) {
    // Where the check box is: the host draws the same settings window headless, at the same place.
    host::Host layoutHost;
    ASSERT_TRUE(layoutHost.loadPlugin(QUELMARA_PLUGIN_PATH));
    testing_support::GuiDriver layout(layoutHost);
    layout.window().addPage(sandbox::sandboxSettingsTitle, [] {});
    const auto box = layout.locate("Enable plugin");
    ASSERT_TRUE(box.has_value());
    layoutHost.unloadAll();

    const std::filesystem::path folder = scratchFolder();
    std::ofstream(folder / "c.cfg") << testing_support::fixedViewLine;
    std::ofstream(folder / "script.txt") << "sandbox_tool_windows 1\nsandbox_wait 5\n"
                                         << "sandbox_click " << static_cast<int>(box->centre.x) << " "
                                         << static_cast<int>(box->centre.y) << "\n"
                                         << "sandbox_wait 10\n"
                                         << "QLM_enabled\n"
                                         << "sandbox_state\n";
    const auto run = runWindowed(Args("--frames", 60, "--script", folder / "script.txt", "--screenshot",
                                      folder / "shot.png", "--config", folder / "c.cfg"));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_TRUE(run.has("QLM_enabled \"1\"")) << run.all();
    EXPECT_TRUE(run.has("drawables 1"));
    EXPECT_TRUE(run.has("car.location 0 2000 1000"));
    Picture shot;
    ASSERT_TRUE(shot.load(folder / "shot.png"));
    EXPECT_GT(shot.count(heldCar.X - 200, heldCar.Y - 150, heldCar.X + 200, heldCar.Y + 150, isYellow), 20)
        << "the arrow is drawn";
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
    const auto run = runWindowed(Args("--frames", 90, "--script", folder / "script.txt", "--config", folder / "c.cfg"));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const auto rotations = run.starting("car.rotation ");
    const auto spins = run.starting("car.angular_velocity ");
    ASSERT_EQ(rotations.size(), 3u) << run.all();
    ASSERT_EQ(spins.size(), 3u);
    int pitch[3], yaw[3], roll[3];
    float spin[3];
    for (std::size_t i = 0; i < 3; ++i) {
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

TEST(Window, AKeyHeldByTheScriptTurnsTheCarForAsLongAsItIsHeld) {
    const std::filesystem::path folder = scratchFolder();
    // S lifts the nose (sandbox_key_pitch_up): held one frame, then twenty.
    std::ofstream(folder / "script.txt") << "sandbox_wait 5\nsandbox_key S\nsandbox_wait 20\nsandbox_state\n"
                                         << "sandbox_rotation 0 0 0\nsandbox_wait 40\nsandbox_state\n"
                                         << "sandbox_key S 20\nsandbox_wait 1\nsandbox_state\n";
    const auto run = runWindowed(
        Args("--frames", 120, "--script", folder / "script.txt", "--no-history", "--config", folder / "c.cfg"));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const auto rotations = run.starting("car.rotation ");
    ASSERT_EQ(rotations.size(), 3u) << run.all();
    int pitch[3] = {}, yaw = 0, roll = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(std::sscanf(rotations[i].c_str(), "car.rotation %d %d %d", &pitch[i], &yaw, &roll), 3);
        EXPECT_EQ(yaw, 0);
        EXPECT_EQ(roll, 0);
    }
    EXPECT_GT(pitch[0], 50) << "held one frame, the nose lifts a little";
    EXPECT_GT(pitch[2], pitch[1] + 2000) << "held twenty frames, it lifts far";
}

// The centre of the pixels in a box that pass the test (x only), or -1 when none do.
template <typename Test>
double centreX(const Picture& shot, int x0, int y0, int x1, int y1, Test test) {
    double sum = 0.0;
    int n = 0;
    for (int x = x0; x < x1; ++x) {
        const int column = shot.count(x, y0, x + 1, y1, test);
        sum += static_cast<double>(x) * column;
        n += column;
    }
    return n > 0 ? sum / n : -1.0;
}

TEST(Window, TheCarShowsItsRoofNoseAndDepthAsItIsTurnedAndPlaced) {
    // The car held where the training holds it, turned by hand; the ball far off, or just behind
    // the car along the camera's line of sight, or just in front of it.
    const Vector car = holdPoint;
    const Vector eye = testing_support::fixedView().eye;
    const float x = car.X - eye.X, y = car.Y - eye.Y, z = car.Z - eye.Z;
    const float distance = std::sqrt(x * x + y * y + z * z);
    auto along = [&](float units) {
        return fmt::format("{} {} {}", car.X + x / distance * units, car.Y + y / distance * units,
                           car.Z + z / distance * units);
    };
    struct Shot {
        const char* name;
        const char* rotation;
        std::string ball;
    };
    const Shot shots[] = {
        {"upright", "0 0 0", "0 -4000 93"},
        {"upside_down", "0 0 -32768", "0 -4000 93"},
        {"turned_around", "0 -32768 0", "0 -4000 93"},
        {"ball_behind", "0 0 0", along(600.0f)},
        {"ball_in_front", "0 0 0", along(-320.0f)},
    };
    const std::filesystem::path folder = scratchFolder();
    std::ofstream script(folder / "script.txt");
    script << testing_support::fixedViewLine << "sv_soccar_gravity 0\nsandbox_place car " << car.X << " " << car.Y
           << " " << car.Z << "\n";
    for (const Shot& shot : shots) {
        script << "sandbox_rotation " << shot.rotation << "\nsandbox_place ball " << shot.ball << "\nsandbox_wait 2\n"
               << "sandbox_screenshot \"" << (folder / shot.name).string() << ".png\"\nsandbox_wait 1\n";
    }
    script.close();
    const auto run = runWindowed(Args("--frames", 30, "--script", folder / "script.txt", "--config", folder / "c.cfg"));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    std::map<std::string, Picture> pictures;
    for (const Shot& shot : shots)
        ASSERT_TRUE(pictures[shot.name].load(folder / (std::string(shot.name) + ".png"))) << shot.name;

    // The car's box on screen, and a small one at its centre.
    const int left = heldCar.X - 90, top = heldCar.Y - 70, right = heldCar.X + 90, bottom = heldCar.Y + 70;
    const int c = 5;
    EXPECT_GT(pictures["upright"].count(left, top, right, bottom, isRoof), 150) << "seen from above, the roof shows";
    EXPECT_EQ(pictures["upside_down"].count(left, top, right, bottom, isRoof), 0) << "upside down, the roof is hidden";
    EXPECT_GT(pictures["upside_down"].count(left, top, right, bottom, isBody), 50) << "the car is still drawn";

    // The camera looks along -Y, so the screen's right is the world's +X, where an unturned nose points.
    for (const auto& [name, noseRight] : {std::pair{"upright", true}, std::pair{"turned_around", false}}) {
        const double nose = centreX(pictures[name], left, top, right, bottom, isNoseSide);
        const double body = centreX(pictures[name], left, top, right, bottom, isBody);
        ASSERT_GE(nose, 0.0) << name;
        EXPECT_EQ(nose > body, noseRight) << name << ": nose at x " << nose << ", body at x " << body;
    }

    // Behind the car the ball shows around it but not through it; in front it covers it.
    const Picture& behind = pictures["ball_behind"];
    EXPECT_GT(behind.count(left, top - 40, right, bottom + 40, isBall), 30) << "the ball is drawn";
    EXPECT_EQ(behind.count(heldCar.X - c, heldCar.Y - c, heldCar.X + c, heldCar.Y + c, isBall), 0);
    EXPECT_EQ(pictures["ball_in_front"].count(heldCar.X - c, heldCar.Y - c, heldCar.X + c, heldCar.Y + c, isBall),
              (2 * c) * (2 * c));
}

// The car's spin after the virtual pad's stick is pushed right from rest, on the world's axes:
// with the car unturned, roll is about X and yaw about Z. `press` runs first, on the attached pad.
struct Spin {
    float x = 0, y = 0, z = 0;
};
Spin spinAfterStickRight(const std::filesystem::path& folder, const std::string& press,
                         const std::filesystem::path& config) {
    std::ofstream(folder / "script.txt") << "sandbox_pad attach\nsandbox_wait 3\n"
                                         << press << "sandbox_pad stick 1 0\nsandbox_wait 15\nsandbox_state\n";
    const auto run = runWindowed(Args("--frames", 40, "--script", folder / "script.txt", "--config", config));
    EXPECT_EQ(run.exitCode, 0) << run.all();
    const auto spins = run.starting("car.angular_velocity ");
    Spin spin;
    if (spins.size() != 1) {
        ADD_FAILURE() << run.all();
        return spin;
    }
    EXPECT_EQ(std::sscanf(spins[0].c_str(), "car.angular_velocity %f %f %f", &spin.x, &spin.y, &spin.z), 3);
    return spin;
}

TEST(Window, HoldingTheAirRollButtonTurnsAStickPushIntoRoll) {
    struct Case {
        const char* name;
        const char* press;
        bool rolls;
    };
    for (const Case& c :
         {Case{"stick alone: yaw", "", false}, Case{"air roll held: roll", "sandbox_pad button x 1\n", true},
          Case{"another button: yaw", "sandbox_pad button a 1\n", false}}) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = scratchFolder();
        const Spin spin = spinAfterStickRight(folder, c.press, folder / "c.cfg");
        EXPECT_GT(std::fabs(c.rolls ? spin.x : spin.z), 1.0f);
        EXPECT_LT(std::fabs(c.rolls ? spin.z : spin.x), 0.01f);
    }
}

TEST(Window, ABindingWrittenByWriteconfigIsInForceAfterARestart) {
    const std::filesystem::path folder = scratchFolder();
    const std::filesystem::path config = folder / "c.cfg";
    const auto first =
        testing_support::runFreeplay("sandbox_button_air_roll a\nwriteconfig\n", Args("--config", config));
    ASSERT_EQ(first.exitCode, 0) << first.all();
    const Spin spin = spinAfterStickRight(folder, "sandbox_pad button a 1\n", config);
    EXPECT_GT(std::fabs(spin.x), 1.0f) << "A now holds air roll";
    EXPECT_LT(std::fabs(spin.z), 0.01f);
}

}  // namespace

TEST(Window, AScreenshotThatCannotBeWrittenFailsWithAClearLine) {
    const auto run =
        runWindowed(Args("--frames", 2, "--screenshot", "/dev/full", "--config", scratchFolder() / "c.cfg"));
    EXPECT_EQ(run.exitCode, 1) << run.all();
    EXPECT_TRUE(run.has("freeplay: cannot write /dev/full: it is not a regular file")) << run.all();
}

TEST(Window, ClosingTheWindowSavesChangedSettings) {
    const std::filesystem::path folder = scratchFolder();
    std::ofstream(folder / "script.txt") << "QLM_difficulty 21\n";
    const auto run = runWindowed(Args("--frames", 3, "--script", folder / "script.txt", "--config", folder / "c.cfg"));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const std::string text = testing_support::fileText(folder / "c.cfg");
    EXPECT_NE(text.find("QLM_difficulty \"21\"\n"), std::string::npos) << text;
}

TEST(Window, AScriptIsReadOnlyFromARegularFileOfAtMostTheSizeExecTakes) {
    const std::filesystem::path folder = scratchFolder();
    const std::filesystem::path fifo = folder / "fifo", large = folder / "large.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(large) << std::string(host::maxReadFileBytes, '#') << "\n";
    struct Case {
        std::filesystem::path script;
        std::string reason;
    };
    const Case cases[] = {
        {"/dev/zero", "it is not a regular file"},
        {fifo, "it is not a regular file"},
        {large, fmt::format("it holds {} bytes, more than the {} a file may hold", host::maxReadFileBytes + 1,
                            host::maxReadFileBytes)},
    };
    for (const Case& c : cases) {
        const auto run = runWindowed(Args("--frames", 30, "--script", c.script, "--config", folder / "c.cfg"));
        EXPECT_EQ(run.exitCode, 1) << run.all();
        EXPECT_TRUE(run.has("freeplay: cannot read the script " + c.script.string() + ": " + c.reason)) << run.all();
    }
}

// The history and configuration files in `folder`, with six autopilot rounds recorded headless.
Args withSixRoundsRecorded(const std::filesystem::path& folder) {
    Args files = testing_support::historyAndConfig(folder / "h.sqlite", folder / "c.cfg");
    const auto recorded = testing_support::run(
        {.command = Args(testing_support::freeplayPath, "--headless", "--autopilot", "--rounds", 6, files),
         .input = "/dev/null"});
    EXPECT_EQ(recorded.exitCode, 0) << recorded.all();
    return files;
}

TEST(Window, EscStopsAPlaybackAndTheExitDuringOneSavesTheSettingsOfBeforeIt) {
    const std::filesystem::path folder = scratchFolder();
    const Args files = withSixRoundsRecorded(folder);
    if (testing::Test::HasFailure()) return;

    std::ofstream(folder / "esc.txt")
        << "sandbox_replay 5\nsandbox_wait ready\nsandbox_wait 3\nsandbox_key Escape\nsandbox_wait 1\n"
           "sandbox_replay stop\n";
    const auto esc = runWindowed(Args("--frames", 20, "--script", folder / "esc.txt", files));
    ASSERT_EQ(esc.exitCode, 0) << esc.all();
    EXPECT_TRUE(esc.has("Replay of round 5: stopped")) << esc.all();
    EXPECT_TRUE(esc.has("sandbox_replay: no round is being played back")) << "Esc stopped it\n" << esc.all();

    std::ofstream(folder / "exit.txt") << "QLM_difficulty 9\nsandbox_replay 5\n";
    const auto exited = runWindowed(Args("--frames", 5, "--script", folder / "exit.txt", files));
    ASSERT_EQ(exited.exitCode, 0) << exited.all();
    const std::string text = testing_support::fileText(folder / "c.cfg");
    EXPECT_NE(text.find("QLM_difficulty \"9\"\n"), std::string::npos) << text;
}

// The index of the first line that begins with the prefix; the line count when none does.
std::size_t firstStarting(const testing_support::FreeplayResult& run, const std::string& prefix) {
    std::size_t at = 0;
    while (at < run.lines.size() && run.lines[at].rfind(prefix, 0) != 0) ++at;
    return at;
}

TEST(Window, CoachingAndAPlaybacksReadSayTheirLinesOnALaterFrameWhileTheFramesGoOn) {
    const std::filesystem::path folder = scratchFolder();
    const Args files = withSixRoundsRecorded(folder);
    if (testing::Test::HasFailure()) return;
    std::ofstream(folder / "coach.txt") << "sandbox_coach 5\n";
    const auto headless = testing_support::run(
        {.command = Args(testing_support::freeplayPath, "--headless", files), .input = folder / "coach.txt"});
    const std::size_t coachFrom = firstStarting(headless, "Round 5");
    const std::size_t coachTo = firstStarting(headless, "QLM Plugin stopped!");
    ASSERT_LT(coachFrom, coachTo) << headless.all();
    const std::vector<std::string> coachLines(headless.lines.begin() + static_cast<std::ptrdiff_t>(coachFrom),
                                              headless.lines.begin() + static_cast<std::ptrdiff_t>(coachTo));
    const std::string& coachFirst = coachLines.front();

    // Markers (unknown commands, each said back) on the command's own frame and the ones after it.
    std::ofstream script(folder / "script.txt");
    script << "sandbox_coach 5\nsandbox_coach 4\nmark_coach_asked\n";
    for (int frame = 1; frame <= 5; ++frame) script << "sandbox_wait 1\nmark_coach_frame_" << frame << "\n";
    script << "sandbox_wait ready\nsandbox_replay 5\nmark_replay_asked\n";
    for (int frame = 1; frame <= 5; ++frame) script << "sandbox_wait 1\nmark_replay_frame_" << frame << "\n";
    script.close();
    const auto run = runWindowed(Args("--frames", 40, "--script", folder / "script.txt", files));
    ASSERT_EQ(run.exitCode, 0) << run.all();

    const std::size_t asked = firstStarting(run, "Unknown command: mark_coach_asked");
    const std::size_t coached = firstStarting(run, coachFirst);
    ASSERT_LT(coached, run.lines.size()) << run.all();
    EXPECT_LT(asked, coached) << "the command returned before its lines came\n" << run.all();
    for (int frame = 1; frame <= 5; ++frame) {
        EXPECT_TRUE(run.has(fmt::format("Unknown command: mark_coach_frame_{}", frame))) << run.all();
    }
    ASSERT_LE(coached + coachLines.size(), run.lines.size()) << run.all();
    EXPECT_EQ(std::vector<std::string>(run.lines.begin() + static_cast<std::ptrdiff_t>(coached),
                                       run.lines.begin() + static_cast<std::ptrdiff_t>(coached + coachLines.size())),
              coachLines)
        << "the lines --headless says, together\n"
        << run.all();
    EXPECT_LT(coached, firstStarting(run, "Round 4")) << "the round asked for meanwhile is coached next\n" << run.all();
    EXPECT_LT(firstStarting(run, "Round 4"), firstStarting(run, "Unknown command: mark_replay_asked"))
        << "sandbox_wait ready took it\n"
        << run.all();

    const std::size_t replayAsked = firstStarting(run, "Unknown command: mark_replay_asked");
    const std::size_t began = firstStarting(run, "Replay of round 5: pack round");
    ASSERT_LT(began, run.lines.size()) << run.all();
    EXPECT_LT(replayAsked, began) << "the playback began on a later frame\n" << run.all();
    EXPECT_TRUE(run.has("Unknown command: mark_replay_frame_5")) << run.all();
}
