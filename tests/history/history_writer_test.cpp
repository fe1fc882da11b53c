// The history's writer in a running freeplay: a file swapped under it, a run killed or stopped
// while it records, and a history another program holds locked as the run starts.
#include "freeplay_run.h"
#include "live_run.h"
#include "stored_rounds.h"

#include "game_values.h"
#include "history_db.h"
#include "history_writer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

namespace {

using testing_support::Args;
using testing_support::LiveRun;
using testing_support::scratchFolder;
namespace fs = std::filesystem;

const std::string freeplay = testing_support::freeplayPath;

using testing_support::storedRounds;

// A history of the program's own with `rounds` rounds, closed (so with no -wal).
void makeHistory(const fs::path& path, int rounds) {
    const auto db = sandbox::HistoryDb::open(path, [](const std::string& line) { ADD_FAILURE() << line; });
    ASSERT_TRUE(db);
    std::vector<sandbox::RoundRecord> records(static_cast<std::size_t>(rounds));
    for (sandbox::RoundRecord& record : records) record.endedAtMs = 1'700'000'000'000;
    ASSERT_TRUE(db->addAll(records));
}

Args headless(const fs::path& history) {
    return Args(freeplay, "--headless", testing_support::historyAndConfig(history, history.parent_path() / "c.cfg"));
}

// Console lines that play a few rounds; the query after the frames prints once they have run.
const std::string someRounds = "sandbox_frames 600\nQLM_difficulty\n";

TEST(HistoryWriter, AHistoryDeletedOrReplacedWhileRecordingIsLeftAloneAndTheLostRoundsAreSaid) {
    struct Case {
        const char* way;
        const char* command;      // run with the history and the backup's copy as its last words
        std::int64_t roundsThen;  // in the history after the run, -1 for none
    };
    const Case cases[] = {
        {"deleted", "rm", -1}, {"a backup moved into its place", "mv", 2}, {"a backup copied over it", "cp", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const fs::path folder = scratchFolder() / c.command;
        fs::create_directories(folder);
        const fs::path history = folder / "H", backup = folder / "backup";
        makeHistory(backup, 2);
        fs::copy_file(backup, folder / "copy");

        LiveRun run(headless(history));
        ASSERT_TRUE(run.started());
        run.send("QLM_enabled 1\nquelmara\nsandbox_autopilot 1\n" + someRounds);
        ASSERT_TRUE(run.printed("QLM_difficulty ")) << run.all();
        const Args swap =
            c.command == std::string("rm") ? Args("rm", history) : Args(c.command, folder / "copy", history);
        ASSERT_EQ(testing_support::runCommand(swap).exitCode, 0);
        run.send(someRounds);
        ASSERT_TRUE(run.printed("QLM_difficulty ", 2)) << run.all();
        EXPECT_EQ(run.end(), 1) << run.all();

        const std::string noLonger =
            fmt::format("History: {} is no longer the history freeplay opened: ", history.string());
        EXPECT_EQ(run.starting(noLonger), 1) << run.all();
        int lostSaid = 0;
        for (const std::string& line : run.lines()) {
            lostSaid += line.find(fmt::format(" not recorded in {}: ", history.string())) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(lostSaid, 1) << "the rounds lost are said at the end\n" << run.all();
        EXPECT_EQ(run.starting("History: "), 2) << run.all();
        // What was put there is as it was put, and a new run records into it as into any.
        EXPECT_EQ(storedRounds(history), c.roundsThen) << run.all();
        LiveRun next(Args(headless(history), "--autopilot", "--rounds", 1), false);
        EXPECT_EQ(next.end(), 0) << next.all();
        EXPECT_EQ(storedRounds(history), c.roundsThen < 0 ? 1 : c.roundsThen + 1) << next.all();
    }
}

TEST(HistoryWriter, AKilledRunLosesAtMostTheRoundsThatWaitForTheWriter) {
    const fs::path history = scratchFolder() / "H";
    LiveRun run(Args(headless(history), "--autopilot", "--rounds", 100000000), false);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.printed("Round ", 300)) << run.all();
    run.signal(SIGKILL);
    EXPECT_EQ(run.end(), 128 + SIGKILL);
    const int printed = run.starting("Round ");
    EXPECT_GE(storedRounds(history), printed - static_cast<int>(sandbox::HistoryWriter::roundsWaitingAtMost))
        << printed << " printed";
}

TEST(HistoryWriter, AStopAskedForDuringALongFramesLineEndsTheRunCleanly) {
    const fs::path history = scratchFolder() / "H";
    LiveRun run(headless(history));
    ASSERT_TRUE(run.started());
    run.send("QLM_enabled 1\nquelmara\nsandbox_autopilot 1\n" + someRounds +
             fmt::format("sandbox_frames {}\nQLM_enabled\n", host::framesPerDay));
    ASSERT_TRUE(run.printed("QLM_difficulty ")) << run.all();
    run.signal(SIGTERM);
    EXPECT_EQ(run.end(), 0) << run.all();
    EXPECT_EQ(run.starting("QLM_enabled "), 0) << "the lines after the stop are not run\n" << run.all();
    EXPECT_GE(storedRounds(history), 3) << run.all();
}

TEST(HistoryWriter, AHistoryLockedAtTheStartKeepsNoFrameWaitingAndGetsItsRoundsOnceFree) {
    const fs::path history = scratchFolder() / "H";
    makeHistory(history, 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(history.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Held until the run has played its rounds. A start that waited for the lock would say that
    // the history is locked only once it had waited one busy timeout, before its first frame.
    const auto started = std::chrono::steady_clock::now();
    LiveRun run(Args(headless(history), "--autopilot", "--rounds", 5), false);
    ASSERT_TRUE(run.printed(fmt::format("History: another program holds {} locked; rounds wait", history.string())))
        << run.all();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(sandbox::HistoryDb::busyTimeoutMs))
        << "the start waited for the lock";
    ASSERT_TRUE(run.printed("Round ", 5)) << run.all();
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(run.end(), 0) << run.all();
    sqlite3_close(other);
    EXPECT_EQ(storedRounds(history), 1 + 5) << run.all();
}

}  // namespace
