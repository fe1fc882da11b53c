// The ghost in the sandbox window, under a virtual X display: the run it plays (par's, the best
// recorded), where it ends, how the player switches it, and that it reads beside the player's car.
#include "freeplay_run.h"
#include "picture.h"
#include "window_ghost.h"

#include "build_threads.h"
#include "camera_rig.h"
#include "console_names.h"
#include "par.h"
#include "round_record.h"
#include "run_code.h"
#include "scene_colours.h"
#include "seconds_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

using testing_support::Args;
using testing_support::FreeplayResult;
using testing_support::runCommand;
using testing_support::runWindowed;
using testing_support::scratchFolder;

// The lines "ghost MODE: pack round N accepted on tick T (S s)": T by row N.
std::map<int, int> ghostEnds(const FreeplayResult& run, const std::string& mode) {
    const std::string start = "ghost " + mode + ": pack round ";
    std::map<int, int> ends;
    for (const std::string& text : run.lines) {
        if (text.rfind(start, 0) != 0) continue;
        const char* rest = text.c_str() + start.size();
        int row = 0;
        int tick = 0;
        char seconds[32] = {};
        int used = 0;
        if (std::sscanf(rest, "%d accepted on tick %d (%31[^ ] s)%n", &row, &tick, seconds, &used) != 3 || used == 0 ||
            rest[used] != '\0')
            continue;
        EXPECT_EQ(std::string(seconds), tickSecondsText(tick)) << text;
        // A row played again (the pack comes round again) ends on the same tick.
        if (const auto [at, added] = ends.emplace(row, tick); !added) {
            EXPECT_EQ(at->second, tick) << text;
        }
    }
    return ends;
}

Args files(const std::filesystem::path& folder) {
    return testing_support::historyAndConfig(folder / "h.sqlite", folder / "c.cfg");
}

TEST(WindowGhost, OnParItEndsOnEachPackRowsParTickAsPlayParDoes) {
    const auto played = testing_support::run(
        {.command = Args(testing_support::freeplayPath, "--headless", "--play-par", 10), .input = "/dev/null"});
    ASSERT_EQ(played.exitCode, 0) << played.all();
    const std::vector<std::string> parRounds = played.starting("Round ");
    ASSERT_EQ(parRounds.size(), 10u) << played.all();

    const std::filesystem::path folder = scratchFolder();
    std::ofstream(folder / "script.txt") << "sandbox_ghost par\n";
    const auto run =
        runWindowed(Args("--frames", 720, "--autopilot", "--script", folder / "script.txt", files(folder)));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const std::map<int, int> ends = ghostEnds(run, "par");
    ASSERT_EQ(ends.size(), 10u) << run.all();
    for (const auto& [row, tick] : ends) {
        SCOPED_TRACE(fmt::format("pack round {}", row));
        EXPECT_EQ(tick, sandbox::packPars()[static_cast<std::size_t>(row - 1)].ticks);
        // --play-par's round line: "Round N: pack round N, S s, ...".
        EXPECT_EQ(parRounds[static_cast<std::size_t>(row - 1)].rfind(
                      fmt::format("Round {}: pack round {}, {} s,", row, row, tickSecondsText(tick)), 0),
                  0u)
            << parRounds[static_cast<std::size_t>(row - 1)];
    }
}

TEST(WindowGhost, OnBestItEndsOnTheRecordedTickOfTheRowsFastestRound) {
    const std::filesystem::path folder = scratchFolder();
    const std::string freeplay(testing_support::freeplayPath);
    ASSERT_EQ(
        testing_support::run({.command = Args(freeplay, "--headless", "--autopilot", "--rounds", 3, files(folder)),
                              .input = "/dev/null"})
            .exitCode,
        0);
    // The recorded ticks of rounds 1 to 3, which are pack rounds 1 to 3, as --coach says them.
    std::map<int, int> recorded;
    for (int id = 1; id <= 3; ++id) {
        const auto coached = runCommand(Args(freeplay, "--coach", id, files(folder)));
        ASSERT_EQ(coached.exitCode, 0) << coached.all();
        int row = 0, ticks = 0;
        ASSERT_EQ(std::sscanf(coached.lines.at(0).c_str(), "Round %*d: pack round %d, %d ticks", &row, &ticks), 2)
            << coached.all();
        recorded[row] = ticks;
    }
    ASSERT_EQ(recorded.size(), 3u);

    std::ofstream(folder / "script.txt") << "sandbox_ghost best\n";
    const auto run =
        runWindowed(Args("--frames", 150, "--autopilot", "--script", folder / "script.txt", files(folder)));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const std::map<int, int> ends = ghostEnds(run, "best");
    ASSERT_GE(ends.size(), 2u) << run.all();
    for (const auto& [row, tick] : ends) {
        SCOPED_TRACE(fmt::format("pack round {}", row));
        ASSERT_TRUE(recorded.contains(row)) << run.all();
        EXPECT_EQ(tick, recorded[row]);
    }
}

TEST(WindowGhost, GAndThePadButtonCycleTheModeWhichWriteconfigSaves) {
    struct Case {
        const char* name;
        const char* setUp;
        const char* press;  // one press of the ghost's control
    };
    for (const Case& c : {Case{"key G", "", "sandbox_key G\n"},
                          Case{"pad button dpup", "sandbox_pad attach\n",
                               "sandbox_pad button dpup 1\nsandbox_wait 1\nsandbox_pad button dpup 0\n"},
                          Case{"the key bound to it", "sandbox_key_ghost F7\n", "sandbox_key F7\n"}}) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = scratchFolder();
        std::ofstream script(folder / "script.txt");
        script << c.setUp << "sandbox_wait 1\n";
        for (int press = 0; press < 4; ++press) script << c.press << "sandbox_wait 1\nsandbox_ghost\n";
        script << "sandbox_ghost fast\nsandbox_wait 1\nsandbox_ghost\nwriteconfig\n";
        script.close();
        const auto run = runWindowed(Args("--frames", 30, "--script", folder / "script.txt", files(folder)));
        ASSERT_EQ(run.exitCode, 0) << run.all();
        std::vector<std::string> shown = run.starting("sandbox_ghost \"");
        EXPECT_EQ(shown,
                  (std::vector<std::string>{"sandbox_ghost \"par\"", "sandbox_ghost \"best\"", "sandbox_ghost \"off\"",
                                            "sandbox_ghost \"par\"", "sandbox_ghost \"par\""}))
            << run.all();
        EXPECT_TRUE(run.has("sandbox_ghost: \"fast\" is none of off, par, best, run CODE|FILE; the ghost stays par"))
            << run.all();
        const std::string config = testing_support::fileText(folder / "c.cfg");
        EXPECT_NE(config.find("sandbox_ghost \"par\""), std::string::npos) << config;
    }
}

using testing_support::Picture;

// The ghost's outline (its mint, drawn whole), and the player's car under any light: the roof's
// amber, the nose's red, the body's blue.
bool isGhostOutline(const unsigned char* p) {
    return std::abs(p[0] - 140) <= 6 && p[1] >= 248 && std::abs(p[2] - 190) <= 6;
}
bool isPlayersCar(const unsigned char* p) {
    const int r = p[0], g = p[1], b = p[2];
    const bool roof = r > 60 && r * 4 > g * 5 && g * 10 > b * 22;
    const bool nose = r > 60 && r * 2 > g * 5 && r * 2 > b * 5;
    const bool body = b > 60 && b > 2 * g && b > 3 * r;
    return roof || nose || body;
}

// Pack round 1 started in the fixed view with `sandbox_ghost MODE`, the player holding still:
// ghost.png in `folder` once the ghost has had 60 frames, plain.png just after sandbox_ghost off.
FreeplayResult holdStillWithTheGhost(const std::filesystem::path& folder, const std::string& mode) {
    // A shared run is verified off the frame: the round begins once it is.
    std::ofstream(folder / "script.txt") << testing_support::fixedViewLine << "sandbox_ghost " << mode
                                         << "\nsandbox_wait ready\nQLM_enabled 1\nquelmara\nsandbox_wait 60\n"
                                         << "sandbox_screenshot \"" << (folder / "ghost.png").string() << "\"\n"
                                         << "sandbox_wait 1\nsandbox_ghost off\nsandbox_wait 2\n"
                                         << "sandbox_screenshot \"" << (folder / "plain.png").string() << "\"\n";
    return runWindowed(Args("--frames", 70, "--script", folder / "script.txt", files(folder)));
}

TEST(WindowGhost, TheGhostAndThePlayersCarBothShowWhereTheyOverlap) {
    // The player holds still at the round's start; the ghost turns to the target and stops there,
    // over the same spot.
    const std::filesystem::path folder = scratchFolder();
    const auto run = holdStillWithTheGhost(folder, "par");
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_TRUE(run.has(fmt::format("ghost par: pack round 1 accepted on tick {} ({} s)", sandbox::packPars()[0].ticks,
                                    tickSecondsText(sandbox::packPars()[0].ticks))))
        << run.all();
    Picture ghost, plain;
    ASSERT_TRUE(ghost.load(folder / "ghost.png"));
    ASSERT_TRUE(plain.load(folder / "plain.png"));

    const Vector2 car = testing_support::onScreen(holdPoint);
    // Around the car, left of where the ghost's label begins.
    const int left = static_cast<int>(car.X) - 100, right = static_cast<int>(car.X) + 60;
    const int top = static_cast<int>(car.Y) - 80, bottom = static_cast<int>(car.Y) + 80;
    int outlineLeft = right, outlineRight = left, outlineTop = bottom, outlineBottom = top;
    int outline = 0, plainOutline = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            plainOutline += isGhostOutline(plain.at(x, y)) ? 1 : 0;
            if (!isGhostOutline(ghost.at(x, y))) continue;
            ++outline;
            outlineLeft = std::min(outlineLeft, x);
            outlineRight = std::max(outlineRight, x);
            outlineTop = std::min(outlineTop, y);
            outlineBottom = std::max(outlineBottom, y);
        }
    }
    EXPECT_GT(outline, 100) << "the ghost's outline shows around the car";
    EXPECT_EQ(plainOutline, 0) << "nothing else has the ghost's colour";
    // Inside the ghost's outline, the player's car still shows in its own colours.
    int carInside = 0, plainCarInside = 0;
    for (int y = outlineTop; y <= outlineBottom; ++y) {
        for (int x = outlineLeft; x <= outlineRight; ++x) {
            carInside += isPlayersCar(ghost.at(x, y)) ? 1 : 0;
            plainCarInside += isPlayersCar(plain.at(x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(plainCarInside, 200) << "the car stands where the ghost does";
    EXPECT_GT(carInside, plainCarInside / 3) << "the ghost does not hide the player's car";
    EXPECT_EQ(ghost.rgb.size(), plain.rgb.size());
}

// Rounds recorded headless by the autopilot, pack rows 1 to `rounds`, and their codes.
struct SharedRuns {
    std::filesystem::path folder = scratchFolder();
    std::map<int, std::string> codes;  // by round (its pack row)
    std::map<int, int> ticks;          // by round, as its code claims

    explicit SharedRuns(int rounds) {
        const std::string freeplay(testing_support::freeplayPath);
        const auto recorded = testing_support::run(
            {.command = Args(freeplay, "--headless", "--autopilot", "--rounds", rounds, files(folder)),
             .input = "/dev/null"});
        EXPECT_EQ(recorded.exitCode, 0) << recorded.all();
        for (int id = 1; id <= rounds; ++id) {
            const auto shared = runCommand(Args(freeplay, "--share-run", id, files(folder)));
            EXPECT_EQ(shared.exitCode, 0) << shared.all();
            if (shared.lines.size() != 1) continue;
            codes[id] = shared.lines[0];
            const host::Expected<sandbox::RunCode> run = sandbox::decodeRunCode(shared.lines[0]);
            if (run) ticks[id] = run->ticks;
        }
    }
};

// The one line `freeplay --verify-run CODE` prints.
std::string verifyLine(const std::string& code) {
    const auto verified = runCommand(Args(testing_support::freeplayPath, "--verify-run", code));
    EXPECT_EQ(verified.lines.size(), 1u) << verified.all();
    return verified.lines.empty() ? std::string() : verified.lines[0];
}

TEST(WindowGhost, OnASharedRunItVerifiesItAndRacesItOnItsRowOnlyUntilGLeavesIt) {
    const SharedRuns shared(3);
    ASSERT_EQ(shared.codes.size(), 3u);
    const std::string verified = verifyLine(shared.codes.at(2));
    ASSERT_TRUE(verified.starts_with("Verified: pack round 2, ")) << verified;
    std::ofstream(shared.folder / "script.txt") << "sandbox_ghost run " << shared.codes.at(2) << "\n"
                                                << "sandbox_wait ready\nsandbox_ghost\nsandbox_wait 280\n"
                                                << "sandbox_key G\nsandbox_wait 1\nsandbox_ghost\n";
    const auto run = runWindowed(
        Args("--frames", 300, "--autopilot", "--script", shared.folder / "script.txt", files(shared.folder)));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_TRUE(run.has(verified)) << run.all();
    const int ticks = shared.ticks.at(2);
    EXPECT_TRUE(run.has(fmt::format("ghost run: races you on pack round 2 at difficulty {}, {} s", defaultDifficulty,
                                    tickSecondsText(ticks))))
        << run.all();
    // It plays on pack row 2 alone, and ends on the tick the code claims.
    const std::map<int, int> ends = ghostEnds(run, "run");
    EXPECT_EQ(ends, (std::map<int, int>{{2, ticks}})) << run.all();
    EXPECT_EQ(run.starting("sandbox_ghost \""),
              (std::vector<std::string>{"sandbox_ghost \"run " + shared.codes.at(2) + "\"", "sandbox_ghost \"off\""}))
        << run.all();
}

TEST(WindowGhost, ASharedRunThatDoesNotVerifyIsRefusedWithVerifyRunsLineAndTheGhostStaysAsItWas) {
    const SharedRuns shared(3);
    ASSERT_EQ(shared.codes.size(), 3u);
    const std::string& code = shared.codes.at(3);
    std::string mistyped = code;
    mistyped[mistyped.size() / 2] = mistyped[mistyped.size() / 2] == 'A' ? 'B' : 'A';
    const host::Expected<sandbox::RunCode> decoded = sandbox::decodeRunCode(code);
    ASSERT_TRUE(decoded) << decoded.error().message;
    sandbox::RunCode lowered = *decoded;
    lowered.ticks -= 2;
    lowered.inputs.resize(static_cast<std::size_t>(lowered.ticks) * sandbox::inputBytesPerTick);
    const std::string loweredCode = sandbox::encodeRunCode(lowered);
    std::vector<std::string> refusals;
    for (const std::string& bad : {mistyped, loweredCode}) {
        refusals.push_back(verifyLine(bad));
        ASSERT_TRUE(refusals.back().starts_with("Not verified: ")) << refusals.back();
    }
    std::ofstream(shared.folder / "script.txt")
        << "sandbox_ghost par\nsandbox_wait 1\n"
        << "sandbox_ghost run " << mistyped << "\nsandbox_wait 1\nsandbox_ghost\n"
        << "sandbox_ghost run " << loweredCode << "\nsandbox_wait ready\nsandbox_ghost\n";
    const auto run = runWindowed(
        Args("--frames", 200, "--autopilot", "--script", shared.folder / "script.txt", files(shared.folder)));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    for (const std::string& refusal : refusals) EXPECT_EQ(run.count(refusal), 1) << refusal << "\n" << run.all();
    EXPECT_EQ(run.starting("sandbox_ghost \""),
              (std::vector<std::string>{"sandbox_ghost \"par\"", "sandbox_ghost \"par\""}))
        << run.all();
    EXPECT_TRUE(run.starting("Verified: ").empty()) << run.all();
    EXPECT_TRUE(ghostEnds(run, "run").empty()) << run.all();
    // Par's ghost plays on as before.
    EXPECT_GE(ghostEnds(run, "par").size(), 2u) << run.all();
}

// The pixels of the ghost's outline in the fixed view, around the car held at the hold point.
int ghostOutlineAroundTheCar(const Picture& picture) {
    const Vector2 car = testing_support::onScreen(holdPoint);
    int outline = 0;
    for (int y = static_cast<int>(car.Y) - 80; y < static_cast<int>(car.Y) + 80; ++y) {
        for (int x = static_cast<int>(car.X) - 100; x < static_cast<int>(car.X) + 60; ++x)
            outline += isGhostOutline(picture.at(x, y)) ? 1 : 0;
    }
    return outline;
}

TEST(WindowGhost, ASharedRunsGhostIsDrawnOnItsRoundAndGoesWithIt) {
    // The player holds still on pack round 1; the ghost of the autopilot's shared run of it turns
    // to the target and stays there.
    const SharedRuns shared(1);
    ASSERT_EQ(shared.codes.size(), 1u);
    const std::filesystem::path& folder = shared.folder;
    const auto run = holdStillWithTheGhost(folder, "run " + shared.codes.at(1));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_EQ(ghostEnds(run, "run"), (std::map<int, int>{{1, shared.ticks.at(1)}})) << run.all();
    Picture ghost, plain;
    ASSERT_TRUE(ghost.load(folder / "ghost.png"));
    ASSERT_TRUE(plain.load(folder / "plain.png"));
    EXPECT_GT(ghostOutlineAroundTheCar(ghost), 100) << "the run's ghost is drawn";
    EXPECT_EQ(ghostOutlineAroundTheCar(plain), 0) << "sandbox_ghost off takes it away";
}

// The index of the first line that begins so; the lines' count if none does.
std::size_t firstLine(const FreeplayResult& run, const std::string& start) {
    const auto at = std::find_if(run.lines.begin(), run.lines.end(),
                                 [&start](const std::string& line) { return line.starts_with(start); });
    return static_cast<std::size_t>(at - run.lines.begin());
}

TEST(WindowGhost, ASharedRunIsVerifiedOffTheFrameWhereThereAreThreadsSayingSoAndRacedOnceReady) {
    const SharedRuns shared(2);
    ASSERT_EQ(shared.codes.size(), 2u);
    const std::string& code = shared.codes.at(2);
    std::ofstream(shared.folder / "script.txt") << "sandbox_ghost run " << code << "\nsandbox_wait ready\n";
    const auto run = runWindowed(
        Args("--frames", 160, "--autopilot", "--script", shared.folder / "script.txt", files(shared.folder)));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const std::size_t verifying =
        firstLine(run, "ghost run: verifying the run through the plugin; the ghost stays off until it is done");
    const std::size_t verified = firstLine(run, "Verified: pack round 2, ");
    ASSERT_LT(verified, run.lines.size()) << run.all();
    // A build without threads verifies it at once, saying nothing before.
    if (sandbox::buildHasThreads) {
        EXPECT_LT(verifying, verified) << run.all();
    } else {
        EXPECT_EQ(verifying, run.lines.size()) << run.all();
    }
    EXPECT_EQ(ghostEnds(run, "run"), (std::map<int, int>{{2, shared.ticks.at(2)}})) << run.all();
}

TEST(WindowGhost, ARunVerifiedWhileTheRoundGoesOnRacesItCaughtUpToItsTick) {
    const SharedRuns shared(1);
    ASSERT_EQ(shared.codes.size(), 1u);
    std::vector<std::string> said;  // outlives the sandbox, whose plugin says a line as it goes
    sandbox::Sandbox box{std::filesystem::path()};
    ASSERT_TRUE(box.loadPlugin(QUELMARA_PLUGIN_PATH));
    box.setPlanTiming(sandbox::PlanTiming::WhenReady);  // as the window does
    if (box.waitsForResults()) GTEST_SKIP() << "this build verifies a run at once";
    host::Console& console = box.host().console();
    console.setLogSink([&said](const std::string& line) { said.push_back(line); });
    sandbox::WindowGhost ghost(box, std::filesystem::path());
    console.setValue(console.find(sandbox::ghostVariable), "run " + shared.codes.at(1));
    ghost.update();
    EXPECT_EQ(said, std::vector<std::string>{
                        "ghost run: verifying the run through the plugin; the ghost stays off until it is done"});
    // The player's round goes on, held still, while the run is verified; nothing is taken up yet.
    console.setValue(console.find(console_names::enabled), "1");
    box.startTraining();
    constexpr int framesMeanwhile = 20;
    for (int frame = 0; frame < framesMeanwhile; ++frame) {
        box.runFrame();
        ghost.update();
    }
    EXPECT_EQ(box.roundTicks(), framesMeanwhile);
    EXPECT_FALSE(ghost.pose());
    ghost.takeResults(true);
    ghost.update();
    const int ticks = shared.ticks.at(1);
    ASSERT_GE(said.size(), 3u);
    EXPECT_TRUE(said[1].starts_with("Verified: pack round 1, ")) << said[1];
    EXPECT_EQ(said[2], fmt::format("ghost run: races you on pack round 1 at difficulty {}, {} s", defaultDifficulty,
                                   tickSecondsText(ticks)));
    ASSERT_TRUE(ghost.pose());
    for (int frame = framesMeanwhile; frame < ticks + 5; ++frame) {
        box.runFrame();
        ghost.update();
    }
    EXPECT_EQ(said.back(),
              fmt::format("ghost run: pack round 1 accepted on tick {} ({} s)", ticks, tickSecondsText(ticks)));
}

}  // namespace
