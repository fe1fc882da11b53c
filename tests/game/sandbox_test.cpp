// The freeplay program, driven through its console as a script would drive it.
#include "freeplay_run.h"

#include <algorithm>
#include <cmath>

namespace {

using testing_support::Args;
using testing_support::runFreeplay;
using testing_support::scratchFolder;

constexpr char finishRow0[] =
    "QLM_enabled 1\n"
    "quelmara\n"
    "sandbox_rotation 5072 -16384 -1   # matches the first round's target\n"
    "sandbox_frames 1\n";

TEST(Freeplay, AScriptedRoundEndsShowsItsNoticeAndSavesTheBestTime) {
    const std::string config = (scratchFolder() / "freeplay.cfg").string();
    const auto run = runFreeplay(std::string(finishRow0) + "sandbox_canvas\nsandbox_state\nQLM_best_times\n",
                                 Args("--config", config));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_EQ(run.lines.front(), "QLM Plugin loaded!");
    EXPECT_TRUE(run.has("DrawString \"New Personal Best!\" 5 5 0 0")) << run.all();
    EXPECT_TRUE(run.has("DrawString \"--Orientation 2: 9.00\" 1 1 0 0"));
    EXPECT_TRUE(run.has("Project 0 2000 1000 -> 640 359"));
    EXPECT_TRUE(run.has("car.location 0 2000 1000"));
    EXPECT_TRUE(run.has("car.rotation 9850 -2798 29250")) << "the second round is set up";
    EXPECT_TRUE(run.has("ball.location -2000 -200 1200"));
    EXPECT_TRUE(run.has("drawables 1"));
    EXPECT_TRUE(run.has("QLM_best_times \"1,1080,1080,1080,1080,1080,1080,1080,1080,1080,\""));

    const std::string text = testing_support::fileText(config);
    EXPECT_NE(text.find("QLM_best_times \"1,1080,1080,1080,1080,1080,1080,1080,1080,1080,\"\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("QLM_enabled"), std::string::npos) << "not marked for the file";
}

TEST(Freeplay, BestTimesSurviveARestart) {
    const Args config("--config", scratchFolder() / "freeplay.cfg");
    ASSERT_EQ(runFreeplay(finishRow0, config).exitCode, 0);
    const auto second =
        runFreeplay("QLM_best_times\nQLM_enabled 1; quelmara\nsandbox_frames 1\nsandbox_canvas\n", config);
    EXPECT_TRUE(second.has("QLM_best_times \"1,1080,1080,1080,1080,1080,1080,1080,1080,1080,\"")) << second.all();
    EXPECT_TRUE(second.has("DrawString \"--Orientation 1: 0.00\" 1 1 0 0"));
}

TEST(Freeplay, ConfigurationLinesItCannotUseAreReportedAndSkipped) {
    const std::filesystem::path config = scratchFolder() / "freeplay.cfg";
    std::ofstream(config) << "# saved by hand\n"
                          << "QLM_difficulty \"20\"\n"
                          << "QLM_no_such_thing \"1\"\n"
                          << "plugin unload Quelmara\n"
                          << "\n"
                          << "QLM_round_time_limit \"3\"\n";
    const auto run = runFreeplay("QLM_difficulty\nQLM_round_time_limit\n", Args("--config", config));
    EXPECT_TRUE(run.has(config.string() + ":3: no known variable is set here, line skipped: QLM_no_such_thing \"1\""))
        << run.all();
    EXPECT_TRUE(run.has(config.string() + ":4: no known variable is set here, line skipped: plugin unload Quelmara"));
    EXPECT_TRUE(run.has("QLM_difficulty \"20\""));
    EXPECT_TRUE(run.has("QLM_round_time_limit \"3\""));
    EXPECT_EQ(run.count("QLM Plugin stopped!"), 1) << "the plugin stayed loaded until the end";
}

TEST(Freeplay, WritingTheFileWhileThePluginIsUnloadedKeepsItsSettings) {
    const std::filesystem::path config = scratchFolder() / "freeplay.cfg";
    const Args args("--config", config);
    ASSERT_EQ(runFreeplay(finishRow0, args).exitCode, 0);
    ASSERT_EQ(runFreeplay("plugin unload Quelmara\nwriteconfig\n", args).exitCode, 0);
    const std::string text = testing_support::fileText(config);
    EXPECT_NE(text.find("QLM_best_times \"1,1080,"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(config.string() + ".new"));
}

TEST(Freeplay, UnloadAndLoadAgainWithFramesBetween) {
    const auto run = runFreeplay(std::string(finishRow0) +
                                     "plugin unload Quelmara\n"
                                     "sandbox_frames 30\n"
                                     "sandbox_state\n"
                                     "plugin load " QUELMARA_PLUGIN_PATH
                                     "\n"
                                     "QLM_enabled 1; quelmara\n"
                                     "sandbox_frames 30\n"
                                     "sandbox_state\n",
                                 Args("--config", scratchFolder() / "c.cfg"));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_EQ(run.count("QLM Plugin loaded!"), 2);
    EXPECT_EQ(run.count("QLM Plugin stopped!"), 2);
    const auto drawables = run.starting("drawables ");
    ASSERT_EQ(drawables.size(), 2u);
    EXPECT_EQ(drawables[0], "drawables 0");
    EXPECT_EQ(drawables[1], "drawables 1");
    const auto locations = run.starting("car.location ");
    ASSERT_EQ(locations.size(), 2u);
    EXPECT_NE(locations[0], "car.location 0 2000 1000") << "nothing held the car while unloaded";
    EXPECT_EQ(locations[1], "car.location 0 2000 1000");
}

TEST(Freeplay, BadConsoleLinesGetOneClearLineAndChangeNothing) {
    const std::filesystem::path folder = scratchFolder();
    struct Case {
        std::string line;
        std::string says;
    };
    const Case cases[] = {
        {"no_such_command 1 2", "Unknown command: no_such_command"},
        {"sandbox_frames", "sandbox_frames: usage: sandbox_frames N, N a whole number from 0 to 10368000"},
        {"sandbox_frames -1", "sandbox_frames: usage: sandbox_frames N, N a whole number from 0 to 10368000"},
        {"sandbox_frames 1e3", "sandbox_frames: usage: sandbox_frames N, N a whole number from 0 to 10368000"},
        {"sandbox_rotation 1 2",
         "sandbox_rotation: usage: sandbox_rotation PITCH YAW ROLL, whole numbers of angle units"},
        {"sandbox_rotation 1 2 99999999999",
         "sandbox_rotation: usage: sandbox_rotation PITCH YAW ROLL, whole numbers of angle units"},
        {"sandbox_input 0 0 1.5", "sandbox_input: usage: sandbox_input PITCH YAW ROLL, each from -1 to 1"},
        {"sandbox_input nan 0 0", "sandbox_input: usage: sandbox_input PITCH YAW ROLL, each from -1 to 1"},
        {"sandbox_car 2", "sandbox_car: usage: sandbox_car 0|1"},
        {"sandbox_autopilot yes", "sandbox_autopilot: usage: sandbox_autopilot 0|1"},
        {"plugin", "plugin: usage: plugin load PATH | plugin unload NAME"},
        {"plugin unload Nothing", "plugin: no plugin named Nothing is loaded"},
        {"plugin load /nonexistent.so",
         "Failed to load plugin /nonexistent.so: /nonexistent.so: cannot open shared object file: No such file or directory"},
        {"exec " + (folder / "missing.txt").string(), "exec: cannot read " + (folder / "missing.txt").string()},
        {"sandbox_state now", "sandbox_state: takes no arguments"},
    };
    std::string script;
    for (const Case& c : cases) script += c.line + "\nsandbox_state\n";
    const auto run = runFreeplay(script + "\"unbalanced quote\n", Args("--config", folder / "c.cfg"));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    for (const Case& c : cases) {
        const auto sameMessage =
            std::count_if(std::begin(cases), std::end(cases), [&c](const Case& other) { return other.says == c.says; });
        EXPECT_EQ(run.count(c.says), sameMessage) << c.line << "\n" << run.all();
    }
    // The car was never touched: every state print is the same.
    const auto rotations = run.starting("car.rotation ");
    ASSERT_EQ(rotations.size(), std::size(cases));
    for (const std::string& r : rotations) EXPECT_EQ(r, "car.rotation 0 0 0");
    EXPECT_TRUE(run.has("Unknown command: unbalanced quote"));
}

TEST(Freeplay, ExecRunsAFilesLinesAndStopsFilesThatRunThemselves) {
    const std::filesystem::path folder = scratchFolder();
    std::ofstream(folder / "start.txt") << "QLM_enabled 1  # enable\nquelmara\nsandbox_frames 2\n";
    std::ofstream(folder / "loop.txt") << "exec " << (folder / "loop.txt").string() << "\n";
    const auto run = runFreeplay(
        "exec " + (folder / "start.txt").string() + "\nsandbox_state\nexec " + (folder / "loop.txt").string() + "\n",
        Args("--config", folder / "c.cfg"));
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.has("drawables 1"));
    EXPECT_EQ(run.starting("exec: " + (folder / "loop.txt").string() + " not run").size(), 1u) << run.all();
}

TEST(Freeplay, AirControlTurnsTheCarTheGamesWayAndCapsItsSpin) {
    struct Case {
        const char* input;
        int axis;  // 0 pitch, 1 yaw, 2 roll: the one that must grow
    };
    for (const Case& c : {Case{"1 0 0", 0}, Case{"0 1 0", 1}, Case{"0 0 1", 2}}) {
        const auto run = runFreeplay(std::string("sandbox_input ") + c.input + "\nsandbox_frames 12\nsandbox_state\n",
                                     Args("--config", scratchFolder() / "c.cfg"));
        const auto rotation = run.starting("car.rotation ");
        ASSERT_EQ(rotation.size(), 1u);
        int parts[3] = {};
        ASSERT_EQ(std::sscanf(rotation[0].c_str(), "car.rotation %d %d %d", &parts[0], &parts[1], &parts[2]), 3);
        for (int axis = 0; axis < 3; ++axis) {
            if (axis == c.axis) {
                EXPECT_GT(parts[axis], 300) << c.input;
            } else {
                EXPECT_EQ(parts[axis], 0) << c.input;
            }
        }
    }
    const auto spinning = runFreeplay("sandbox_input 1 1 1\nsandbox_frames 600\nsandbox_state\n",
                                      Args("--config", scratchFolder() / "c.cfg"));
    const auto spin = spinning.starting("car.angular_velocity ");
    ASSERT_EQ(spin.size(), 1u);
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(spin[0].c_str(), "car.angular_velocity %f %f %f", &x, &y, &z), 3);
    const float speed = std::sqrt(x * x + y * y + z * z);
    EXPECT_NEAR(speed, 5.5f, 1e-3f);
}

TEST(Freeplay, TheAutopilotPlaysThePackWithinTheTimeLimit) {
    const auto run = testing_support::run({.command = Args(testing_support::freeplayPath, "--headless", "--autopilot",
                                                           "--rounds", 10, "--config", scratchFolder() / "c.cfg"),
                                           .input = "/dev/null"});
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const std::vector<std::string> rounds = run.starting("Round ");
    ASSERT_EQ(rounds.size(), 10u);
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        int number = 0, packRound = 0;
        double seconds = 0.0, par = 0.0;
        char end = 0;
        ASSERT_EQ(std::sscanf(rounds[i].c_str(), "Round %d: pack round %d, %lf s, new best, par %lf s%c", &number,
                              &packRound, &seconds, &par, &end),
                  4)
            << rounds[i] << ": a new best, no replay, and the par";
        EXPECT_EQ(number, static_cast<int>(i) + 1);
        EXPECT_EQ(packRound, static_cast<int>(i) + 1);
        EXPECT_LT(seconds, 5.0);
        EXPECT_LE(par, seconds) << rounds[i];
    }
}

}  // namespace
