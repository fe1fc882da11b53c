// The Progress window in the sandbox's window, under a virtual X display: unfolded by a click,
// its "Watch best run" button plays the row's best round back. The model it draws, read in the
// background, against what the whole history says; and frames while the history is locked.
#include "drawn_text.h"
#include "freeplay_run.h"
#include "pack_round_record.h"

#include "gui_context.h"
#include "history_stats.h"
#include "medals.h"
#include "par.h"
#include "progress_model.h"
#include "progress_window.h"
#include "sandbox.h"
#include "seconds_text.h"

#include "console_names.h"

#include <fmt/format.h>
#include <imgui.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>

namespace {

using testing_support::Args;
using testing_support::runCommand;
using testing_support::scratchFolder;

// Where the window puts things at first: the folded window's arrow in the top left corner, and,
// unfolded, the first pack row's "Watch best run" button below its chart (the session's summary,
// its falling-off notice and the legend stand above the charts).
constexpr char unfoldClick[] = "sandbox_click 17 17";
constexpr char watchFirstRowClick[] = "sandbox_click 68 253";
// With one round recorded: its "Copy code" button, below the list of the newest rounds.
constexpr char copyCodeClick[] = "sandbox_click 50 321";

// The history and configuration files in `folder`, the autopilot's first `rounds` rounds recorded.
Args autopilotRounds(const std::filesystem::path& folder, int rounds) {
    Args files = testing_support::historyAndConfig(folder / "h.sqlite", folder / "c.cfg");
    const auto recorded = testing_support::run(
        {.command = Args(testing_support::freeplayPath, "--headless", "--autopilot", "--rounds", rounds, files),
         .input = "/dev/null"});
    EXPECT_EQ(recorded.exitCode, 0) << recorded.all();
    return files;
}

TEST(ProgressWindow, WatchBestRunPlaysTheRowsBestRoundBack) {
    const std::filesystem::path folder = scratchFolder();
    const Args files = autopilotRounds(folder, 10);
    std::ofstream(folder / "script.txt") << "sandbox_tool_windows 1\nsandbox_wait 5\n"
                                         << unfoldClick << "\nsandbox_wait 10\n"
                                         << watchFirstRowClick << "\nsandbox_wait ready\nsandbox_wait 100\n";
    const auto run = testing_support::runWindowed(Args("--frames", 130, "--script", folder / "script.txt", files));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    // Row 1 has one attempt, round 1: that is its best.
    const auto ended = run.starting("Replay of round 1: ended on tick ");
    ASSERT_EQ(ended.size(), 1u) << run.all();
    EXPECT_NE(ended[0].find(", as recorded"), std::string::npos) << ended[0];
}

TEST(ProgressWindow, CopyCodePutsTheRoundsRunCodeOnTheClipboardAsShareRunPrintsIt) {
    const std::filesystem::path folder = scratchFolder();
    const Args files = autopilotRounds(folder, 1);
    const auto shared = runCommand(Args(testing_support::freeplayPath, "--share-run", 1, files));
    ASSERT_EQ(shared.exitCode, 0) << shared.all();
    ASSERT_EQ(shared.lines.size(), 1u) << shared.all();
    const std::string& code = shared.lines[0];
    // The round is coached, its code read, well before the click.
    std::ofstream(folder / "script.txt") << "sandbox_tool_windows 1\nsandbox_wait 5\n"
                                         << unfoldClick << "\nsandbox_wait 60\nsandbox_clipboard\n"
                                         << copyCodeClick << "\nsandbox_wait 5\nsandbox_clipboard\n";
    const auto run = testing_support::runWindowed(Args("--frames", 90, "--script", folder / "script.txt", files));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const std::vector<std::string> clipboard = run.starting("Clipboard: ");
    ASSERT_EQ(clipboard.size(), 2u) << run.all();
    EXPECT_NE(clipboard[0], "Clipboard: " + code) << "before the click";
    EXPECT_EQ(clipboard[1], "Clipboard: " + code);
    EXPECT_TRUE(run.has(fmt::format("Copied round 1's run code to the clipboard ({} characters)", code.size())))
        << run.all();
}

struct Played {
    std::int64_t endedAtMinutes;
    int packRound;  // 0: free play, in the session but on no chart
    int ticks;
};

struct ModelCase {
    const char* name;
    std::vector<Played> rounds;
    std::size_t storedBefore;  // stored before the model starts; the rest one by one after
    int gapMinutes;
    int gapMinutesAfter;  // the session gap set once every round is in
};

const ModelCase modelCases[] = {
    {"an empty history, then its first rounds", {{0, 1, 300}, {1, 1, 280}, {2, 1, 310}}, 0, 20, 20},
    {"a row first played after the rows around it",
     {{0, 5, 400}, {1, 1, 300}, {2, 5, 350}, {3, 3, 200}, {4, 3, 9000}, {5, 1, 250}, {6, 3, 150}},
     2,
     20,
     20},
    {"free play counts in the session, not on a chart",
     {{0, 0, 500}, {1, 2, 300}, {2, 0, 100}, {3, 2, 320}},
     1,
     20,
     20},
    {"a long gap starts a new session", {{0, 1, 300}, {1, 1, 290}, {90, 1, 310}, {91, 2, 200}}, 1, 20, 100},
    {"a round that ended before the newest joins the session it ended in",
     {{0, 1, 300}, {30, 1, 290}, {15, 1, 310}, {31, 1, 200}},
     2,
     20,
     10},
    {"five slow rounds in a row fall off, a fast one ends it",
     {{0, 4, 100},
      {1, 4, 110},
      {2, 4, 120},
      {3, 4, 500},
      {4, 4, 510},
      {5, 4, 520},
      {6, 4, 530},
      {7, 4, 540},
      {8, 4, 90}},
     3,
     20,
     20},
};

sandbox::RoundRecord played(const Played& round) {
    return testing_support::packRoundRecord(round.packRound, round.ticks,
                                            1'800'000'000'000 + round.endedAtMinutes * 60'000);
}

void expectSameCharts(const std::vector<sandbox::ChartModel>& shown, const std::vector<sandbox::ChartModel>& whole) {
    ASSERT_EQ(shown.size(), whole.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(fmt::format("pack row {}", whole[i].packRound));
        EXPECT_EQ(shown[i].packRound, whole[i].packRound);
        EXPECT_EQ(shown[i].seconds, whole[i].seconds);
        EXPECT_EQ(shown[i].bestSoFar, whole[i].bestSoFar);
        EXPECT_EQ(shown[i].bestRoundId, whole[i].bestRoundId);
        EXPECT_EQ(shown[i].axisMaxSeconds, whole[i].axisMaxSeconds);
        EXPECT_EQ(shown[i].parSeconds, whole[i].parSeconds);
    }
}

// The model against the charts and the summary worked out from the whole history, after each
// round that another connection stores.
void expectAsReadWhole(sandbox::ProgressModel& model, sandbox::HistoryDb& history, std::int64_t gapMs) {
    model.waitUntilCurrent();
    model.update();
    ASSERT_TRUE(model.loaded());
    expectSameCharts(model.charts(), sandbox::buildCharts(sandbox::packTimes(history).value()));
    const sandbox::SessionSummary whole =
        sandbox::summarise(sandbox::splitSessions(sandbox::recentSessionsTimeline(history, gapMs, 1).value(), gapMs));
    EXPECT_EQ(model.summary().lines, whole.lines);
    EXPECT_EQ(model.summary().fallingOff, whole.fallingOff);
}

TEST(ProgressModel, ShowsWhatTheWholeHistorySaysAsRoundsAreAdded) {
    for (const ModelCase& c : modelCases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = scratchFolder() / "h.sqlite";
        auto history = sandbox::HistoryDb::open(path, [](const std::string& line) { ADD_FAILURE() << line; });
        ASSERT_TRUE(history);
        for (std::size_t i = 0; i < c.storedBefore; ++i) ASSERT_TRUE(history->add(played(c.rounds[i])).has_value());
        const std::int64_t gapMs = std::int64_t{c.gapMinutes} * 60'000;
        sandbox::ProgressModel model(path, gapMs);
        expectAsReadWhole(model, *history, gapMs);
        for (std::size_t i = c.storedBefore; i < c.rounds.size(); ++i) {
            SCOPED_TRACE(fmt::format("after round {}", i + 1));
            ASSERT_TRUE(history->add(played(c.rounds[i])).has_value());
            expectAsReadWhole(model, *history, gapMs);
        }
        const std::int64_t gapAfterMs = std::int64_t{c.gapMinutesAfter} * 60'000;
        model.setSessionGap(gapAfterMs);
        SCOPED_TRACE("with the new session gap");
        expectAsReadWhole(model, *history, gapAfterMs);
    }
}

// The Progress window's text (its summary and legend) as one frame draws it, unfolded.
std::string drawnText(sandbox::ProgressWindow& window) {
    return testing_support::drawnText([&window] {
        ImGui::SetWindowCollapsed("Progress", false);
        window.draw();
    });
}

// Another program's connection, the only one open, holding the history's file locked for itself:
// nobody else can open or read it until it lets go.
class OutsideLock {
public:
    explicit OutsideLock(const std::filesystem::path& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_,
                               "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE rounds SET ticks = ticks "
                               "WHERE id = 1",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ~OutsideLock() {
        // The lock goes with the connection.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    OutsideLock(const OutsideLock&) = delete;
    OutsideLock& operator=(const OutsideLock&) = delete;

private:
    sqlite3* db_ = nullptr;
};

TEST(ProgressWindow, FramesGoOnWhileAnotherProgramHoldsTheHistoryLocked) {
    const std::filesystem::path path = scratchFolder() / "h.sqlite";
    {
        auto history = sandbox::HistoryDb::open(path, [](const std::string& line) { ADD_FAILURE() << line; });
        ASSERT_TRUE(history);
        for (const Played& round : modelCases[1].rounds) ASSERT_TRUE(history->add(played(round)).has_value());
    }
    sandbox::Sandbox box("");
    sandbox::registerSessionGap(box.commandOwner());
    host::GuiContext gui;
    gui.makeCurrent();
    auto lock = std::make_unique<OutsideLock>(path);
    sandbox::ProgressWindow window(box, path, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        const std::string text = drawnText(window);
        if (frame == 0) continue;  // folded at first
        EXPECT_NE(text.find("Reading the history: 0 rounds so far"), std::string::npos) << text;
        EXPECT_EQ(text.find("No rounds recorded yet."), std::string::npos) << text;
    }
    lock.reset();
    window.waitForHistory();
    const std::string loaded = drawnText(window);
    EXPECT_NE(loaded.find("Current practice session "), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("best so far"), std::string::npos) << loaded;
    EXPECT_EQ(loaded.find("Reading the history"), std::string::npos) << loaded;
}

// The newest round is coached under the charts, and a round picked from the list in its place,
// with the lines `--coach` prints for it; the rows to practise next are marked as `--stats` names
// them.
TEST(ProgressWindow, CoachesTheNewestRoundOrAPickedOneAsCoachDoesAndMarksTheRowsToPractise) {
    const std::filesystem::path folder = scratchFolder();
    const std::filesystem::path path = folder / "h.sqlite";
    const Args freeplay(testing_support::freeplayPath, testing_support::historyAndConfig(path, folder / "c.cfg"));
    ASSERT_EQ(testing_support::run(
                  {.command = freeplay + Args("--headless", "--autopilot", "--rounds", 4), .input = "/dev/null"})
                  .exitCode,
              0);
    auto says = [&freeplay](const Args& option) {
        auto run = runCommand(freeplay + option);
        EXPECT_EQ(run.exitCode, 0) << run.all();
        return run;
    };
    const auto newest = says(Args("--coach", 4));
    const auto picked = says(Args("--coach", 2));
    const std::vector<std::string> practise = says(Args("--stats")).starting("practise next: ");
    ASSERT_GE(newest.lines.size(), 3u);
    ASSERT_GE(picked.lines.size(), 3u);
    ASSERT_FALSE(practise.empty());

    sandbox::Sandbox box("");
    sandbox::registerSessionGap(box.commandOwner());
    host::GuiContext gui;
    gui.makeCurrent();
    sandbox::ProgressWindow window(box, path, nullptr);
    window.waitForHistory();
    // Unfolded and tall enough for every row, so that nothing of it is clipped.
    auto drawn = [&window] {
        return testing_support::drawnText([&window] {
            ImGui::SetWindowCollapsed("Progress", false);
            ImGui::SetWindowSize("Progress", ImVec2(700.0f, 4000.0f));
            window.draw();
        });
    };
    // The first frame finds the window folded; the second takes the history up and asks for the
    // newest round.
    for (int frame = 0; frame < 2; ++frame) static_cast<void>(drawn());
    window.waitForCoaching();
    const std::string first = drawn();
    for (const std::string& line : newest.lines)
        EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
    for (const std::string& line : practise) EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
    EXPECT_NE(first.find("Round 2: pack round 2, "), std::string::npos) << "the list holds round 2\n" << first;

    window.pickRound(2);
    window.waitForCoaching();
    const std::string then = drawn();
    for (const std::string& line : picked.lines) EXPECT_NE(then.find(line), std::string::npos) << line << "\n" << then;
    EXPECT_EQ(then.find(newest.lines[0]), std::string::npos) << then;
}

TEST(FrameTiming, PrintsTheMedianTheP99AndTheWorstFrame) {
    const std::filesystem::path folder = scratchFolder();
    const auto run = testing_support::runWindowed(Args("--frames", 20, "--timing", "--config", folder / "c.cfg"));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const auto timing = run.starting("frame ms: ");
    ASSERT_EQ(timing.size(), 1u) << run.all();
    double median = 0.0, p99 = 0.0, worst = 0.0;
    ASSERT_EQ(std::sscanf(timing[0].c_str(), "frame ms: median %lf p99 %lf max %lf", &median, &p99, &worst), 3)
        << timing[0];
    EXPECT_GT(median, 0.0);
    EXPECT_LE(median, p99);
    EXPECT_LE(p99, worst);
}

// Beside each row's chart, its medal from its best round at the default difficulty and the next
// medal's time; a round added later that earns a better one shows it on a later frame.
TEST(ProgressWindow, ShowsEachRowsMedalBesideItsChart) {
    const std::filesystem::path path = scratchFolder() / "h.sqlite";
    auto history = sandbox::HistoryDb::open(path, [](const std::string& line) { ADD_FAILURE() << line; });
    ASSERT_TRUE(history);
    struct Row {
        int packRound;
        int ticks;
        int difficulty;
    };
    const auto par = [](int row) { return sandbox::packPars()[static_cast<std::size_t>(row - 1)].ticks; };
    const auto times = [](int row) { return sandbox::packMedalTicks(row); };
    const Row rows[] = {{1, par(1), defaultDifficulty},                // author
                        {2, times(2).silver, defaultDifficulty},       // silver
                        {3, par(3), defaultDifficulty + 1},            // another difficulty's: none yet
                        {4, times(4).bronze + 1, defaultDifficulty}};  // slower than bronze: none yet
    std::int64_t minute = 0;
    for (const Row& row : rows) {
        sandbox::RoundRecord record =
            testing_support::packRoundRecord(row.packRound, row.ticks, 1'800'000'000'000 + 60'000 * ++minute);
        record.difficulty = row.difficulty;
        ASSERT_TRUE(history->add(record).has_value());
    }
    sandbox::Sandbox box("");
    sandbox::registerSessionGap(box.commandOwner());
    host::GuiContext gui;
    gui.makeCurrent();
    sandbox::ProgressWindow window(box, path, nullptr);
    window.waitForHistory();
    static_cast<void>(drawnText(window));  // folded at first
    const std::string shown = drawnText(window);
    const std::string expected[] = {
        "Medal: author",
        fmt::format("Medal: silver (gold at {} s)", tickSecondsText(times(2).gold)),
        fmt::format("Medal: none yet (bronze at {} s)", tickSecondsText(times(3).bronze)),
        fmt::format("Medal: none yet (bronze at {} s)", tickSecondsText(times(4).bronze)),
    };
    for (const std::string& text : expected) EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;

    ASSERT_TRUE(history->add(testing_support::packRoundRecord(2, times(2).gold, 1'800'000'000'000 + 60'000 * ++minute))
                    .has_value());
    window.waitForHistory();
    const std::string after = drawnText(window);
    const std::string gold = fmt::format("Medal: gold (author at {} s)", tickSecondsText(par(2)));
    EXPECT_NE(after.find(gold), std::string::npos) << after;
}

}  // namespace
