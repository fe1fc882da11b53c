// Playbacks through freeplay of a history whose rows are edited with SQLite: damaged rows are
// refused before anything plays, a playback can be stopped, and neither a stop, an unload nor the
// exit loses the settings of before it.
#include "freeplay_run.h"

#include "playback_command.h"
#include "round_record.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using testing_support::Args;
using testing_support::quoted;
using testing_support::runCommand;
using testing_support::runFreeplay;
using testing_support::scratchFolder;

struct Recorded {
    std::filesystem::path history, config;
    Args args() const { return testing_support::historyAndConfig(history, config); }
};

// A history of that many autopilot rounds of the pack, and the configuration they left.
Recorded recordRounds(int rounds) {
    const std::filesystem::path folder = scratchFolder();
    Recorded recorded{folder / "h.sqlite", folder / "c.cfg"};
    const auto played = testing_support::run({.command = Args(testing_support::freeplayPath, "--headless",
                                                              "--autopilot", "--rounds", rounds, recorded.args()),
                                              .input = "/dev/null"});
    EXPECT_EQ(played.exitCode, 0) << played.all();
    return recorded;
}

// Runs one statement on the history, as a hand or another program would edit it.
void edit(const std::filesystem::path& history, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(history.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

std::string settingLine(const std::string& name, const std::string& value) { return name + " \"" + value + "\""; }

TEST(Playback, ADamagedRowIsRefusedWithOneLineAndTheNextPlaybackStillPlays) {
    const Recorded recorded = recordRounds(14);
    const std::string history = recorded.history.string();
    const std::int64_t longest = sandbox::longestPlayableTicks;
    const std::string bytesPerTick = std::to_string(sandbox::inputBytesPerTick);
    auto refused = [](int id, const std::string& why) {
        return "sandbox_replay: round " + std::to_string(id) + " cannot be played back: " + why;
    };
    auto damaged = [&](int id, const std::string& detail) {
        return refused(id, "its row in " + history + " is damaged" + (detail.empty() ? "" : " (" + detail + ")"));
    };
    auto tooLong = [&](int id, const std::string& ticks) {
        return refused(id,
                       "it lasts " + ticks + " ticks, more than the " + std::to_string(longest) + " a playback takes");
    };
    struct Case {
        std::string set;  // what the row's edit sets
        std::string line;
    };
    // Row i + 1 gets case i.
    const std::vector<Case> cases = {
        {"ticks = " + std::to_string(longest + 1) + ", inputs = zeroblob(" + std::to_string(longest + 1) + " * " +
             bytesPerTick + ")",
         tooLong(1, std::to_string(longest + 1))},
        {"ticks = 100000001, inputs = x''", tooLong(2, "100000001")},
        {"ticks = 2147483647, inputs = x''", tooLong(3, "2147483647")},
        {"ticks = 9223372036854775807", damaged(4, "")},
        {"ticks = 'forty'", damaged(5, "")},
        {"ticks = 0, inputs = x''", damaged(6, "it ends on tick 0")},
        {"ticks = -40, inputs = x''", damaged(7, "it ends on tick -40")},
        {"ticks = 40, inputs = zeroblob(40 * " + bytesPerTick + " - 1)",
         damaged(8, "239 bytes of inputs for 40 ticks, not 240")},
        {"ticks = 40, inputs = zeroblob(41 * " + bytesPerTick + ")",
         damaged(9, "246 bytes of inputs for 40 ticks, not 240")},
        {"ticks = 40, inputs = zeroblob(20000000)", damaged(10, "20000000 bytes of inputs for 40 ticks, not 240")},
    };
    std::string script;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        edit(recorded.history, "UPDATE rounds SET " + cases[i].set + " WHERE id = " + std::to_string(i + 1));
        script += "sandbox_replay " + std::to_string(i + 1) + "\nsandbox_frames 50\n";
    }
    script += "sandbox_replay 12\nsandbox_frames 400\n";
    const auto run = runFreeplay(script, recorded.args());
    ASSERT_EQ(run.exitCode, 0) << run.all();
    for (const Case& c : cases) EXPECT_EQ(run.count(c.line), 1) << c.line << "\n" << run.all();
    const auto played = run.starting("Replay of round ");
    ASSERT_EQ(played.size(), 2u) << "only the sound row plays\n" << run.all();
    EXPECT_EQ(played[0].rfind("Replay of round 12: pack round 2, ", 0), 0u) << played[0];
    EXPECT_NE(played[1].find(", as recorded"), std::string::npos) << played[1];
}

TEST(Playback, AStopOrAnUnloadLeavesThePluginAndTheSettingsOfBeforeThePlayback) {
    const Recorded recorded = recordRounds(8);
    // Stopped before it began (in the line that asked for it), while it plays, with none, and in
    // the line whose frames ended it (it finishes once, saying how it ended).
    const auto stopped = runFreeplay(
        "QLM_difficulty 9\nQLM_round_time_limit 3\nsandbox_replay stop\n"
        "sandbox_replay 5; sandbox_replay stop\nsandbox_frames 20\n"
        "sandbox_replay 5\nsandbox_frames 10\nsandbox_replay stop\nsandbox_replay stop\n"
        "QLM_difficulty\nQLM_round_time_limit\nsandbox_replay 6\nsandbox_frames 400; sandbox_replay stop\n",
        recorded.args());
    ASSERT_EQ(stopped.exitCode, 0) << stopped.all();
    const std::vector<std::string> expected = {"Replay of round 5: stopped before it began",
                                               "Replay of round 5: pack round 5, ", "Replay of round 5: stopped",
                                               "Replay of round 6: pack round 6, "};
    const auto lines = stopped.starting("Replay of round ");
    ASSERT_EQ(lines.size(), 5u) << stopped.all();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];
    }
    EXPECT_NE(lines[4].find(", as recorded"), std::string::npos) << lines[4];
    EXPECT_EQ(stopped.count("sandbox_replay: no round is being played back"), 2) << stopped.all();
    EXPECT_TRUE(stopped.has(settingLine("QLM_difficulty", "9"))) << stopped.all();
    EXPECT_TRUE(stopped.has(settingLine("QLM_round_time_limit", "3"))) << stopped.all();

    // Unloaded while it plays: it stays unloaded, and the settings changed before the playback
    // are saved at the exit, as after an unload without one.
    const auto unloaded = runFreeplay(
        "QLM_difficulty 8\nsandbox_replay 5\nplugin unload Quelmara\nsandbox_frames 100\nplugin unload Quelmara\n",
        recorded.args());
    ASSERT_EQ(unloaded.exitCode, 0) << unloaded.all();
    EXPECT_TRUE(unloaded.has("plugin: no plugin named Quelmara is loaded")) << unloaded.all();
    const std::string config = testing_support::fileText(recorded.config);
    EXPECT_NE(config.find(settingLine("QLM_difficulty", "8") + "\n"), std::string::npos) << config;
    EXPECT_EQ(config.find("QLM_round_time_limit \"8\""), std::string::npos) << "the playback's own setting\n" << config;

    // The program ends while a playback runs: the setting of before it is saved.
    const auto exited = runFreeplay("QLM_difficulty 7\nsandbox_replay 5\n", recorded.args());
    ASSERT_EQ(exited.exitCode, 0) << exited.all();
    EXPECT_TRUE(exited.has("Replay of round 5: stopped")) << exited.all();
    const std::string after = testing_support::fileText(recorded.config);
    EXPECT_NE(after.find(settingLine("QLM_difficulty", "7") + "\n"), std::string::npos) << after;
}

}  // namespace

namespace {

// One number a query gives, read as another program would.
std::int64_t queried(const std::filesystem::path& history, const std::string& sql) {
    sqlite3* db = nullptr;
    std::int64_t value = -1;
    EXPECT_EQ(sqlite3_open(history.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// A random round keeps the numbers it drew, and plays back from them whatever bytes it drew them
// from: here bytes of another build's count (24 a round, as MinGW's library draws), which this
// build's library would make into another round. Numbers no round draws are refused as damaged.
TEST(Playback, ARandomRoundPlaysBackFromItsDrawsWhateverBytesItKeeps) {
    const std::filesystem::path folder = scratchFolder();
    const Recorded recorded{folder / "h.sqlite", folder / "c.cfg"};
    const auto played = runFreeplay(
        "QLM_enabled 1\nQLM_training_mode 1\nquelmara\nsandbox_autopilot 1\nsandbox_frames 500\n"
        "QLM_training_mode 2\nquelmara\nsandbox_frames 300\n",
        recorded.args());
    ASSERT_EQ(played.exitCode, 0) << played.all();
    const std::int64_t rounds = queried(recorded.history, "SELECT count(*) FROM rounds");
    ASSERT_GE(queried(recorded.history, "SELECT count(*) FROM rounds WHERE mode = 2"), 1);
    ASSERT_GE(queried(recorded.history, "SELECT count(*) FROM rounds WHERE mode = 1 AND NOT replay"), 2);
    EXPECT_EQ(queried(recorded.history,
                      "SELECT count(*) FROM rounds WHERE NOT replay AND length(draws) <> "
                      "(CASE mode WHEN 1 THEN 24 ELSE 12 END)"),
              0)
        << "six numbers in Endless Random, three in the other random modes";
    edit(recorded.history, "UPDATE rounds SET entropy = randomblob(length(draws)) WHERE length(draws) > 0");
    std::string script = "QLM_enabled 1\n";
    for (std::int64_t id = 1; id <= rounds; ++id)
        script += "sandbox_replay " + std::to_string(id) + "\nsandbox_frames 800\n";
    const auto playbacks = runFreeplay(script, recorded.args());
    ASSERT_EQ(playbacks.exitCode, 0) << playbacks.all();
    const auto ended = playbacks.starting("Replay of round ");
    int asRecorded = 0;
    for (const std::string& line : ended) asRecorded += line.find(", as recorded") != std::string::npos ? 1 : 0;
    EXPECT_EQ(asRecorded, rounds) << playbacks.all();

    const std::string damaged =
        "sandbox_replay: round 1 cannot be played back: its row in " + recorded.history.string() + " is damaged (";
    struct Case {
        std::string draws;
        std::string why;
    };
    const Case cases[] = {
        {"x'0100000002'", "its draws column holds part of a number)"},
        {"x'010000000200000003000000'", "a round of training mode 1 draws 6 numbers, not 3)"},
        {"x'00400000" + std::string(40, '0') + "'", "its draw 1 is 16384, outside -16383 to 16383)"},
    };
    for (const Case& c : cases) {
        edit(recorded.history, "UPDATE rounds SET mode = 1, draws = " + c.draws + " WHERE id = 1");
        const auto refused = runFreeplay("sandbox_replay 1\n", recorded.args());
        EXPECT_TRUE(refused.has(damaged + c.why)) << refused.all();
    }
}

}  // namespace
