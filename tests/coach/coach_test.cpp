// The coach as a player meets it: rounds crafted from par's plans are played through the real
// sandbox and recorded by its real writer (freeplay run with a script), then `freeplay --coach`
// and `sandbox_coach` must name what was done to them with its number; the ghost's runs end where
// par and the recorded rounds end; `--stats` ends with the rows to practise next.
#include "freeplay_run.h"

#include "coach_report.h"
#include "console_names.h"
#include "default_pack.h"
#include "ghost_run.h"
#include "history_db.h"
#include "history_queries.h"
#include "history_writer.h"
#include "orientation_check.h"
#include "par.h"
#include "round_run.h"
#include "sandbox.h"
#include "seconds_text.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing_support::Args;
using testing_support::FreeplayResult;
using testing_support::quoted;
using testing_support::runCommand;
using testing_support::runFreeplay;
using testing_support::scratchFolder;

struct History {
    std::filesystem::path file, config;
    Args args() const { return testing_support::historyAndConfig(file, config); }
    FreeplayResult freeplay(const Args& more) const {
        return testing_support::run(
            {.command = Args(testing_support::freeplayPath, more, args()), .input = "/dev/null"});
    }
};

History scratchHistory() {
    const std::filesystem::path folder = scratchFolder();
    return History{folder / "h.sqlite", folder / "c.cfg"};
}

// Par's inputs of pack row `row` (0 to 9), to its par tick, changed tick by tick by `change`.
std::vector<sandbox::AirInput> parInputs(int row, const std::function<void(int index, sandbox::AirInput&)>& change) {
    const sandbox::PackPar& par = sandbox::packPars()[static_cast<std::size_t>(row)];
    std::vector<sandbox::AirInput> ticks;
    for (int index = 0; index < par.ticks; ++index) {
        sandbox::AirInput input = sandbox::inputAt(par.plan, index);
        change(index, input);
        ticks.push_back(input);
    }
    return ticks;
}

// Plays the pack from its first row in the real sandbox, recorded by the real writer: each row by
// its crafted inputs and then, if the round goes on, the autopilot until it ends. Gives each
// round's ticks.
std::vector<int> playCrafted(const History& history, const std::vector<std::vector<sandbox::AirInput>>& rows,
                             int difficulty = defaultDifficulty) {
    std::vector<int> ticks;
    sandbox::Sandbox box(history.config);
    EXPECT_TRUE(box.loadPlugin(QUELMARA_PLUGIN_PATH));
    sandbox::HistoryDb::Recorder recorder =
        sandbox::HistoryDb::openForRecording(history.file, [](const std::string&) {});
    EXPECT_TRUE(recorder.history);
    if (!recorder.history) return ticks;
    sandbox::HistoryWriter writer(box, history.file, std::move(recorder.history));
    box.runLine(fmt::format("{} 0; {} 0; {} {}", console_names::trainingMode, console_names::lockTraining,
                            console_names::difficulty, difficulty));
    box.startTraining();
    box.onRoundEnd = [&ticks](const sandbox::RoundReport& report) { ticks.push_back(report.ticks); };
    for (const auto& inputs : rows) {
        const std::size_t ended = ticks.size() + 1;
        box.setAutopilot(false);
        box.feedInputs(inputs);
        for (int frame = 0; frame < 3000 && ticks.size() < ended; ++frame) {
            box.setAutopilot(box.fedInputsLeft() == 0);
            box.runFrame();
        }
        EXPECT_EQ(ticks.size(), ended) << "the round did not end";
    }
    EXPECT_TRUE(writer.finish());
    return ticks;
}

// The findings' lines of `freeplay --coach ID`: those after its three lines of ticks, before its
// splits.
std::vector<std::string> findingLines(const FreeplayResult& coached) {
    std::vector<std::string> lines;
    for (std::size_t i = 3; i < coached.lines.size() && coached.lines[i].rfind("split ", 0) != 0; ++i)
        lines.push_back(coached.lines[i]);
    return lines;
}

TEST(Coach, CraftedRoundsAreNamedWithTheirNumbers) {
    struct Case {
        const char* what;
        std::vector<sandbox::AirInput> inputs;  // for the next row of the pack
        std::string finding;
    };
    constexpr int late = 8, reversed = 6, letGo = 3;
    // Row 3's par holds pitch until the car is within the margin, on this tick; let go `letGo`
    // ticks before it, the car still gets there on that tick (a longer let-go makes it later).
    const int parWithin = sandbox::parRun(sandbox::packParPlan(2)).bothWithinTick().value_or(0);
    const int letGoFrom = parWithin - letGo;
    const std::vector<Case> cases = {
        {"row 1, par's plan started late",
         [] {
             std::vector<sandbox::AirInput> ticks(late);
             for (const auto& input : parInputs(0, [](int, sandbox::AirInput&) {})) ticks.push_back(input);
             return ticks;
         }(),
         fmt::format("started turning {} ticks after par", late)},
        {"row 2, par's roll reversed at the start",
         parInputs(1,
                   [](int index, sandbox::AirInput& input) {
                       if (index < reversed) input.roll = -input.roll;
                   }),
         fmt::format("rolled right for {} ticks where par rolls left", reversed)},
        {"row 3, par's pitch let go early",
         parInputs(2,
                   [letGoFrom](int index, sandbox::AirInput& input) {
                       if (index >= letGoFrom) input.pitch = 0.0;
                   }),
         fmt::format("let go of pitch {} ticks before the car was within the margin", letGo)},
    };
    const History history = scratchHistory();
    std::vector<std::vector<sandbox::AirInput>> rows;
    rows.reserve(cases.size());
    for (const Case& c : cases) rows.push_back(c.inputs);
    const std::vector<int> ticks = playCrafted(history, rows);
    ASSERT_EQ(ticks.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const FreeplayResult coached = history.freeplay(Args("--coach", i + 1));
        ASSERT_EQ(coached.exitCode, 0) << coached.all();
        ASSERT_GE(coached.lines.size(), 4u) << coached.all();
        const int row = static_cast<int>(i) + 1;
        EXPECT_EQ(coached.lines[0], fmt::format("Round {}: pack round {}, {} ticks ({} s); par {} ticks ({} s)", i + 1,
                                                row, ticks[i], tickSecondsText(ticks[i]), sandbox::packPars()[i].ticks,
                                                tickSecondsText(sandbox::packPars()[i].ticks)))
            << cases[i].what;
        const std::vector<std::string> findings = findingLines(coached);
        EXPECT_LE(findings.size(), 3u);
        EXPECT_NE(std::find(findings.begin(), findings.end(), cases[i].finding), findings.end())
            << cases[i].what << ":\n"
            << coached.all();
    }
}

// A pack round played at another difficulty than the default is coached at its own margin: par is
// searched for that margin, is no later at a wider one and no sooner at a narrower one than the
// stored par, and its run ends the round through the plugin at that difficulty on its tick.
TEST(Coach, ParIsFoundForTheMarginTheRoundWasPlayedAt) {
    const int storedTicks = sandbox::packPars()[0].ticks;
    const struct {
        int difficulty;
        const char* at;
        bool (*relation)(int par, int stored);
    } cases[] = {
        {6, " at difficulty 6", [](int par, int stored) { return par >= stored; }},
        {14, "", [](int par, int stored) { return par == stored; }},
        {25, " at difficulty 25", [](int par, int stored) { return par < stored; }},
    };
    for (const auto& c : cases) {
        const std::optional<sandbox::ParPlan> par = sandbox::packParPlan(0, c.difficulty);
        ASSERT_TRUE(par.has_value()) << c.difficulty;
        EXPECT_TRUE(c.relation(par->ticks, storedTicks)) << c.difficulty << ": par " << par->ticks;
        EXPECT_FLOAT_EQ(par->setup.marginRadians, marginForDifficulty(c.difficulty));

        // Recorded by par's own inputs at that difficulty: the plugin ends it on par's tick.
        const History history = scratchHistory();
        std::vector<sandbox::AirInput> inputs;
        inputs.reserve(static_cast<std::size_t>(par->ticks));
        for (int index = 0; index < par->ticks; ++index) inputs.push_back(sandbox::inputAt(par->plan, index));
        const std::vector<int> ticks = playCrafted(history, {inputs}, c.difficulty);
        ASSERT_EQ(ticks, std::vector<int>{par->ticks}) << c.difficulty;

        const FreeplayResult coached = history.freeplay(Args("--coach", 1));
        ASSERT_EQ(coached.exitCode, 0) << coached.all();
        ASSERT_GE(coached.lines.size(), 4u) << coached.all();
        EXPECT_EQ(coached.lines[0],
                  fmt::format("Round 1: pack round 1, {} ticks ({} s); par {} ticks ({} s){}", par->ticks,
                              tickSecondsText(par->ticks), par->ticks, tickSecondsText(par->ticks), c.at));
        // Both runs are the same inputs judged at the same margin: each angle is within it on the
        // same tick in both.
        for (const char* angle : {"nose", "roof"}) {
            const std::string prefix = std::string(angle) + " error within the margin: tick ";
            const auto line = std::find_if(coached.lines.begin(), coached.lines.end(),
                                           [&prefix](const std::string& l) { return l.rfind(prefix, 0) == 0; });
            ASSERT_NE(line, coached.lines.end()) << coached.all();
            const std::string tick = line->substr(prefix.size(), line->find(';') - prefix.size());
            EXPECT_EQ(*line, fmt::format("{}{}; par: tick {}", prefix, tick, tick)) << c.difficulty;
        }
    }
}

// The console command says what --coach says, and a bad word or id is one line.
TEST(Coach, TheConsoleCommandSaysWhatTheOptionSays) {
    const History history = scratchHistory();
    const std::vector<int> ticks = playCrafted(history, {parInputs(0, [](int index, sandbox::AirInput& input) {
                                                   if (index < 4) input = {};
                                               })});
    ASSERT_EQ(ticks.size(), 1u);
    const FreeplayResult option = history.freeplay(Args("--coach", 1));
    ASSERT_EQ(option.exitCode, 0) << option.all();
    const FreeplayResult console =
        runFreeplay("sandbox_coach 1\nsandbox_coach 7\nsandbox_coach one\nsandbox_coach\n", history.args());
    ASSERT_EQ(console.exitCode, 0) << console.all();
    for (const std::string& line : option.lines) EXPECT_EQ(console.count(line), 1) << line << "\n" << console.all();
    EXPECT_TRUE(console.has("sandbox_coach: no round 7 in " + history.file.string())) << console.all();
    EXPECT_EQ(console.count("sandbox_coach: usage: sandbox_coach ID, the number of a recorded round"), 2)
        << console.all();
}

TEST(Coach, AnUnknownOrDamagedRoundIsOneLineAndExitOne) {
    const History history = scratchHistory();
    ASSERT_EQ(playCrafted(history,
                          {parInputs(0, [](int, sandbox::AirInput&) {}), parInputs(1, [](int, sandbox::AirInput&) {})})
                  .size(),
              2u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(history.file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE rounds SET ticks = 'forty' WHERE id = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const struct {
        int id;
        std::string line;
    } cases[] = {
        {9, "freeplay: no round 9 in " + history.file.string()},
        {2, "freeplay: round 2 cannot be coached: its row in " + history.file.string() + " is damaged"},
    };
    for (const auto& c : cases) {
        const FreeplayResult coached = history.freeplay(Args("--coach", c.id));
        EXPECT_EQ(coached.exitCode, 1) << coached.all();
        EXPECT_EQ(coached.lines, std::vector<std::string>{c.line});
    }
}

// The ghost on par ends on each row's par tick, the one --play-par shows; on best, on the tick of
// the row's fastest recorded round.
TEST(Ghost, ParEndsOnTheParTickAndBestOnTheRecordedTick) {
    const FreeplayResult played = runFreeplay("", Args("--play-par", 10));
    ASSERT_EQ(played.exitCode, 0) << played.all();
    const std::vector<std::string> rounds = played.starting("Round ");
    ASSERT_EQ(rounds.size(), 10u) << played.all();
    const auto runToTheEnd = [](sandbox::GhostRun ghost) {
        for (int tick = 0; tick < 10000 && !ghost.stopped(); ++tick) ghost.step();
        return ghost;
    };
    for (int row = 0; row < 10; ++row) {
        const PackRound& round = defaultPack[static_cast<std::size_t>(row)];
        const std::optional<sandbox::GhostRun> ghost = sandbox::parGhost(row + 1, round.start, round.target);
        ASSERT_TRUE(ghost.has_value()) << row;
        const sandbox::GhostRun ended = runToTheEnd(*ghost);
        ASSERT_TRUE(ended.acceptedTick().has_value()) << row;
        EXPECT_EQ(*ended.acceptedTick(), sandbox::packPars()[static_cast<std::size_t>(row)].ticks) << row;
        // --play-par's line: "Round N: pack round N, S s, ...".
        EXPECT_EQ(
            rounds[static_cast<std::size_t>(row)].rfind(
                fmt::format("Round {}: pack round {}, {} s", row + 1, row + 1, tickSecondsText(*ended.acceptedTick())),
                0),
            0u)
            << rounds[static_cast<std::size_t>(row)];
    }

    // Best: a history with two autopilot rounds of each row; the faster of each is its best.
    const History history = scratchHistory();
    const FreeplayResult recorded = history.freeplay(Args("--headless", "--autopilot", "--rounds", 20));
    ASSERT_EQ(recorded.exitCode, 0) << recorded.all();
    const std::unique_ptr<sandbox::HistoryDb> db =
        sandbox::HistoryDb::openForReading(history.file, [](const std::string&) {});
    ASSERT_TRUE(db);
    const host::Expected<std::vector<sandbox::PackRowSummary>> rows = sandbox::packRows(*db);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 10u);
    for (const sandbox::PackRowSummary& row : *rows) {
        const std::optional<sandbox::GhostRun> ghost = sandbox::bestGhost(*db, row.packRound);
        ASSERT_TRUE(ghost.has_value()) << row.packRound;
        const sandbox::GhostRun ended = runToTheEnd(*ghost);
        EXPECT_EQ(ended.acceptedTick(), std::optional<int>(row.bestTicks)) << row.packRound;
    }
    EXPECT_FALSE(sandbox::bestGhost(*db, 11).has_value());
}

// A random round's ghost on par plays the estimate's plan: it ends on the tick of the par the
// round's line showed.
TEST(Ghost, OnARandomRoundParEndsOnTheEstimatesTick) {
    const History history = scratchHistory();
    std::ofstream(history.config) << console_names::trainingMode << " \"1\"\n";
    const FreeplayResult played = history.freeplay(Args("--headless", "--autopilot", "--rounds", 6));
    ASSERT_EQ(played.exitCode, 0) << played.all();
    const std::vector<std::string> lines = played.starting("Round ");
    ASSERT_EQ(lines.size(), 6u) << played.all();
    const std::unique_ptr<sandbox::HistoryDb> db =
        sandbox::HistoryDb::openForReading(history.file, [](const std::string&) {});
    ASSERT_TRUE(db);
    std::vector<sandbox::RoundRecord> rounds;
    ASSERT_TRUE(
        sandbox::forEachRound(*db, [&rounds](const sandbox::RoundRecord& r) { rounds.push_back(r); }).has_value());
    ASSERT_EQ(rounds.size(), lines.size());
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        std::optional<sandbox::GhostRun> ghost = sandbox::parGhost(0, rounds[i].start, rounds[i].target);
        ASSERT_TRUE(ghost.has_value()) << lines[i];
        while (!ghost->stopped()) ghost->step();
        ASSERT_TRUE(ghost->acceptedTick().has_value()) << lines[i];
        const std::string shown = ", par ~" + tickSecondsText(*ghost->acceptedTick()) + " s";
        EXPECT_NE(lines[i].find(shown), std::string::npos) << lines[i] << " has not" << shown;
    }
}

// --stats ends with the three rows furthest over par in the current session only: an older
// session's slower row is not among them.
TEST(Stats, EndsWithTheRowsFurthestOverParInTheCurrentSession) {
    const History history = scratchHistory();
    const FreeplayResult recorded = history.freeplay(Args("--headless", "--autopilot", "--rounds", 20));
    ASSERT_EQ(recorded.exitCode, 0) << recorded.all();
    // Ticks over par by row (1 to 10) for its first and its second attempt.
    const int over[10][2] = {{0, 0}, {2, 0}, {50, 40}, {0, 1}, {12, 10}, {0, 0}, {30, 30}, {0, 0}, {4, 4}, {0, 0}};
    std::string sql;
    for (int row = 1; row <= 10; ++row) {
        const int par = sandbox::packPars()[static_cast<std::size_t>(row - 1)].ticks;
        // Its inputs as long as its ticks, as a round's are (sound_row.h).
        sql += fmt::format("UPDATE rounds SET ticks = {0}, inputs = zeroblob({0} * 6) WHERE id = {1};",
                           par + over[row - 1][0], row);
        sql += fmt::format("UPDATE rounds SET ticks = {0}, inputs = zeroblob({0} * 6) WHERE id = {1};",
                           par + over[row - 1][1], row + 10);
    }
    // A day before: a session in which row 9 was far slower.
    sql +=
        "INSERT INTO rounds (ended_at_ms, mode, pack_round, start_pitch, start_yaw, start_roll, target_pitch,"
        " target_yaw, target_roll, ticks, replay, new_best, steered_by, difficulty, entropy, inputs) "
        "SELECT ended_at_ms - 86400000, mode, pack_round, start_pitch, start_yaw, start_roll, target_pitch,"
        " target_yaw, target_roll, ticks + 500, replay, new_best, steered_by, difficulty, entropy,"
        " zeroblob((ticks + 500) * 6) "
        "FROM rounds WHERE id = 9;";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(history.file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    const FreeplayResult stats = history.freeplay(Args("--stats"));
    ASSERT_EQ(stats.exitCode, 0) << stats.all();
    ASSERT_GE(stats.lines.size(), 3u);
    const std::vector<std::string> last(stats.lines.end() - 3, stats.lines.end());
    const auto line = [](int row, double ticks) {
        return fmt::format("practise next: pack round {}, median {} s over par in this session (2 rounds)", row,
                           tickSecondsText(ticks));
    };
    EXPECT_EQ(last, (std::vector<std::string>{line(3, 45.0), line(7, 30.0), line(5, 11.0)})) << stats.all();
}

// Round ids are the table's 64-bit row ids: the option and the console command take any of them.
TEST(Coach, EveryIdTheTableCanHoldIsTaken) {
    const History history = scratchHistory();
    ASSERT_EQ(playCrafted(history, {parInputs(0, [](int, sandbox::AirInput&) {})}).size(), 1u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(history.file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE rounds SET id = 3000000001", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const FreeplayResult option = history.freeplay(Args("--coach", "3000000001"));
    ASSERT_EQ(option.exitCode, 0) << option.all();
    ASSERT_FALSE(option.lines.empty());
    const FreeplayResult console = runFreeplay("sandbox_coach 3000000001\n", history.args());
    for (const std::string& line : option.lines) EXPECT_EQ(console.count(line), 1) << line << "\n" << console.all();
    const FreeplayResult tooLarge = history.freeplay(Args("--coach", "9223372036854775808"));
    EXPECT_EQ(tooLarge.exitCode, 2) << tooLarge.all();
}

// Without a history the commands that read it say so, rather than being unknown.
TEST(Coach, WithoutAHistoryTheCommandsThatReadItSaySo) {
    const FreeplayResult run = runFreeplay("sandbox_coach 1\nsandbox_replay 1\n", Args("--no-history"));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_TRUE(run.has("sandbox_coach: coaching needs the round history, and this run keeps none (--no-history)"))
        << run.all();
    EXPECT_TRUE(
        run.has("sandbox_replay: playing a round back needs the round history, and this run keeps none (--no-history)"))
        << run.all();
    EXPECT_EQ(run.count("Unknown command: sandbox_coach"), 0) << run.all();
}

}  // namespace
