// The history's files: what freeplay does with a file that is not its history (another program's
// database, a damaged one, tables that do not match the file's version, bytes that are no database
// at all), reading without changing a file, a history that another program holds locked, no home
// for the default history, and what each connection is opened for.
#include "freeplay_run.h"
#include "other_program.h"
#include "pack_round_record.h"

#include "history_db.h"
#include "history_queries.h"
#include "history_writer.h"
#include "sandbox.h"
#include "statement.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

namespace {

using testing_support::Args;
using testing_support::FeedingFreeplay;
using testing_support::HeldLock;
using testing_support::runCommand;
using testing_support::scratchFolder;
namespace fs = std::filesystem;

const std::string freeplay = testing_support::freeplayPath;

// What a folder holds: each file's permissions and a digest of its bytes. A -shm is only there
// or not: any reader's read marks change its bytes.
struct FileState {
    std::size_t digest = 0;
    fs::perms permissions = fs::perms::none;
    bool operator==(const FileState&) const = default;
};
using FolderState = std::map<std::string, FileState>;
FolderState folderState(const fs::path& folder) {
    FolderState state;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const bool shm = name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") == 0;
        const std::size_t digest = shm ? 0 : std::hash<std::string>{}(testing_support::fileText(entry.path()));
        state[name] = {digest, entry.status().permissions()};
    }
    return state;
}
std::string names(const FolderState& state) {
    std::string text;
    for (const auto& [name, file] : state) text += fmt::format("{} ({:x}) ", name, file.digest);
    return text;
}
// gtest prints the states by their names, not their bytes.
void PrintTo(const FolderState& state, std::ostream* out) { *out << names(state); }

// Runs statements on a connection of the test's own; false with the error added as a failure.
bool runSql(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (result != SQLITE_OK) ADD_FAILURE() << sql << ": " << (error ? error : "?");
    sqlite3_free(error);
    return result == SQLITE_OK;
}
struct Connection {
    explicit Connection(const fs::path& path) { sqlite3_open(path.c_str(), &db); }
    ~Connection() { sqlite3_close(db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* db = nullptr;
};
void sqlOn(const fs::path& path, const std::string& sql) {
    const Connection connection(path);
    runSql(connection.db, sql);
}

const auto failOnLine = [](const std::string& line) { ADD_FAILURE() << line; };

// Rounds of the first pack row.
std::vector<sandbox::RoundRecord> packRounds(int count) {
    return std::vector<sandbox::RoundRecord>(static_cast<std::size_t>(count),
                                             testing_support::packRoundRecord(1, 300, 1'700'000'000'000));
}

// A history of the program's own, with `rounds` rounds in it.
void makeHistory(const fs::path& path, int rounds) {
    const auto db = sandbox::HistoryDb::open(path, failOnLine);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->addAll(packRounds(rounds)));
}

std::int64_t roundsIn(const fs::path& history) {
    const auto db = sandbox::HistoryDb::open(history, failOnLine);
    return db ? sandbox::roundCount(*db).value() : -1;
}

testing_support::FreeplayResult playRounds(int rounds, const fs::path& history) {
    return testing_support::run(
        {.command = Args(freeplay, "--headless", "--autopilot", "--rounds", rounds,
                         testing_support::historyAndConfig(history, history.parent_path() / "c.cfg")),
         .input = "/dev/null"});
}
testing_support::FreeplayResult readOut(const Args& what, const fs::path& history) {
    return runCommand(
        Args(freeplay, what,
             testing_support::historyAndConfig(history, fs::temp_directory_path() / "quelmara-tests" / "none.cfg")));
}

bool contains(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

TEST(HistoryFiles, ADatabaseThatIsNotThisHistoryIsRefusedAndLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;  // part of the line that says what is wrong
    };
    const std::string ours = std::to_string(sandbox::HistoryDb::applicationId);
    const Case cases[] = {
        {"another program's database",
         [](const fs::path& p) { sqlOn(p, "CREATE TABLE t (x); INSERT INTO t VALUES (1)"); },
         "another program's database"},
        {"a damaged database",
         [&ours](const fs::path& p) {
             sqlOn(p, "PRAGMA application_id = " + ours + "; PRAGMA user_version = 1; CREATE TABLE rounds (id)");
             // The schema page's header, past the file's header.
             std::fstream file(p, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(100);
             file << std::string(8, '\xff');
         },
         "damaged"},
        {"tables another version makes",
         [&ours](const fs::path& p) {
             sqlOn(p, "PRAGMA application_id = " + ours +
                          "; PRAGMA user_version = 1; CREATE TABLE rounds (id INTEGER PRIMARY KEY, ticks)");
         },
         "column ended_at_ms is missing"},
        {"a column renamed",
         [](const fs::path& p) {
             makeHistory(p, 2);
             sqlOn(p, "ALTER TABLE rounds RENAME COLUMN ticks TO tick_count");
         },
         "column ticks is missing"},
        {"a column of another type",
         [](const fs::path& p) {
             makeHistory(p, 2);
             // The read-out indexes' condition names the column: they go first.
             sqlOn(p,
                   "DROP INDEX sound_rounds_by_pack_round_ticks; DROP INDEX sound_rounds_by_pack_round_end;"
                   "DROP INDEX sound_rounds_by_end; DROP INDEX sound_rounds_for_export;"
                   "ALTER TABLE rounds DROP COLUMN inputs; ALTER TABLE rounds ADD COLUMN inputs TEXT");
         },
         "column inputs is TEXT, not BLOB"},
        {"a column more",
         [](const fs::path& p) {
             makeHistory(p, 2);
             sqlOn(p, "ALTER TABLE rounds ADD COLUMN note TEXT");
         },
         "column note"},
        {"no rounds table",
         [](const fs::path& p) {
             makeHistory(p, 0);
             sqlOn(p, "DROP TABLE rounds");
         },
         "no rounds table"},
        {"a newer freeplay's",
         [&ours](const fs::path& p) {
             sqlOn(p, "PRAGMA application_id = " + ours + "; PRAGMA user_version = 99; CREATE TABLE later (x)");
         },
         "newer freeplay"},
    };
    for (const Case& c : cases) {
        const fs::path folder = scratchFolder();
        const fs::path file = folder / "H.db";
        c.make(file);
        const FolderState before = folderState(folder);

        const auto played = playRounds(2, file);
        EXPECT_EQ(played.exitCode, 0) << c.name << "\n" << played.all();
        const auto said = played.starting("History: ");
        ASSERT_EQ(said.size(), 1u) << c.name << "\n" << played.all();
        EXPECT_TRUE(contains(said[0], file.string()) && contains(said[0], c.reason)) << c.name << ": " << said[0];
        FolderState after = folderState(folder);
        after.erase("c.cfg");
        EXPECT_EQ(after, before) << c.name << ": " << names(before) << "/ " << names(after);

        const auto stats = readOut("--stats", file);
        EXPECT_EQ(stats.exitCode, 1) << c.name << "\n" << stats.all();
        ASSERT_EQ(stats.lines.size(), 1u) << c.name << "\n" << stats.all();
        EXPECT_TRUE(contains(stats.lines[0], file.string()) && contains(stats.lines[0], c.reason))
            << c.name << ": " << stats.lines[0];
        after = folderState(folder);
        after.erase("c.cfg");
        EXPECT_EQ(after, before) << c.name << ": " << names(before) << "/ " << names(after);
    }
}

TEST(HistoryFiles, AnotherProgramsOpenDatabaseKeepsItsJournal) {
    const fs::path folder = scratchFolder();
    const fs::path file = folder / "theirs.db";
    const Connection theirs(file);
    ASSERT_TRUE(runSql(theirs.db, "PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1)"));
    const FolderState before = folderState(folder);
    ASSERT_EQ(before.count("theirs.db-wal"), 1u) << names(before);
    for (const Args& what : {Args("--stats"), Args("--headless", "--autopilot", "--rounds", 1)}) {
        const auto run = readOut(what, file);
        EXPECT_EQ(run.starting("History: ").size() + run.starting("freeplay: ").size(), 1u) << what << run.all();
        FolderState after = folderState(folder);
        after.erase("none.cfg");
        EXPECT_EQ(after, before) << what << ": " << names(before) << "/ " << names(after);
    }
    EXPECT_TRUE(runSql(theirs.db, "INSERT INTO t VALUES (2)")) << "the program goes on writing its database";
}

TEST(HistoryFiles, BytesThatAreNoDatabaseGoAsideWithTheirCompanions) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<const char*> companions;  // beside the file, each with bytes of its own
        std::vector<const char*> taken;       // names beside it that are taken already
        const char* aside;                    // where it goes; none: it is a new history
    };
    const Case cases[] = {
        {"garbage with a journal",
         std::string(5000, '\x5a'),
         {"-wal", "-shm", "-journal"},
         {".corrupt", ".corrupt-2-wal"},
         ".corrupt-3"},
        {"a few bytes", "not sqlite", {}, {}, ".corrupt"},
        {"a text that begins like a database", "SQLite format 2 and some more text", {"-wal"}, {}, ".corrupt"},
        {"an empty file", "", {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        const fs::path folder = scratchFolder();
        const fs::path file = folder / "G";
        std::ofstream(file, std::ios::binary) << c.bytes;
        for (const char* companion : c.companions) std::ofstream(folder / ("G" + std::string(companion))) << companion;
        for (const char* taken : c.taken) std::ofstream(folder / ("G" + std::string(taken))) << "earlier";

        const auto run = playRounds(1, file);
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.all();
        EXPECT_EQ(run.starting("History: ").size(), c.aside ? 1u : 0u) << c.name << "\n" << run.all();
        EXPECT_EQ(roundsIn(file), 1) << c.name;
        for (const char* taken : c.taken)
            EXPECT_EQ(testing_support::fileText(folder / ("G" + std::string(taken))), "earlier") << c.name;
        if (!c.aside) {
            EXPECT_FALSE(fs::exists(folder / "G.corrupt")) << c.name;
            continue;
        }
        const std::string aside = "G" + std::string(c.aside);
        EXPECT_EQ(testing_support::fileText(folder / aside), c.bytes) << c.name;
        for (const char* companion : c.companions) {
            EXPECT_EQ(testing_support::fileText(folder / (aside + companion)), companion) << c.name << " " << companion;
        }
    }
}

TEST(HistoryFiles, ReadingTheHistoryChangesNoFile) {
    struct Case {
        const char* name;
        // Makes the history in the folder; what it returns stays open while the history is read.
        std::function<std::shared_ptr<void>(const fs::path& folder)> make;
        int rounds;
    };
    // Permissions are not enforced for root: there the read-only cases check only that nothing
    // is created or changed, not that a read succeeds where writing would be refused.
    const Case cases[] = {
        {"a closed history", [](const fs::path& f) { return makeHistory(f / "H", 3), nullptr; }, 3},
        {"a read-only file",
         [](const fs::path& f) {
             makeHistory(f / "H", 3);
             fs::permissions(f / "H", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return nullptr;
         },
         3},
        {"a read-only folder",
         [](const fs::path& f) {
             makeHistory(f / "H", 4);
             fs::permissions(f, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
             return nullptr;
         },
         4},
        {"a killed recorder's journal",
         [](const fs::path& f) -> std::shared_ptr<void> {
             makeHistory(f / "whole", 2);
             const auto recorder = sandbox::HistoryDb::open(f / "whole", failOnLine);
             if (!recorder || !recorder->addAll(packRounds(3))) ADD_FAILURE() << "no rounds added";
             for (const char* suffix : {"", "-wal", "-shm"}) {
                 fs::copy_file(f / ("whole" + std::string(suffix)), f / ("H" + std::string(suffix)));
             }
             return nullptr;
         },
         5},
        {"a recorder running",
         [](const fs::path& f) -> std::shared_ptr<void> {
             makeHistory(f / "H", 1);
             std::shared_ptr<sandbox::HistoryDb> recorder = sandbox::HistoryDb::open(f / "H", failOnLine);
             if (!recorder || !recorder->addAll(packRounds(1))) ADD_FAILURE() << "no round added";
             return recorder;
         },
         2},
    };
    const fs::path out = scratchFolder();
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = out / std::to_string(++number);
        fs::create_directories(folder);
        const std::shared_ptr<void> held = c.make(folder);
        const FolderState before = folderState(folder);

        const auto stats = readOut("--stats", folder / "H");
        EXPECT_EQ(stats.exitCode, 0) << c.name << "\n" << stats.all();
        EXPECT_EQ(stats.starting("pack round 1: " + std::to_string(c.rounds) + " attempts").size(), 1u)
            << c.name << "\n"
            << stats.all();
        const fs::path csv = out / (std::to_string(number) + ".csv");
        const auto exported = readOut(Args("--export-csv", csv), folder / "H");
        EXPECT_EQ(exported.exitCode, 0) << c.name << "\n" << exported.all();
        const std::string rows = testing_support::fileText(csv);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), c.rounds + 1) << c.name << "\n" << rows;
        {
            const auto reader = sandbox::HistoryDb::openForReading(folder / "H", failOnLine);
            ASSERT_TRUE(reader) << c.name;
            EXPECT_EQ(sandbox::roundCount(*reader).value(), c.rounds) << c.name;
            EXPECT_EQ(sqlite3_db_readonly(reader->connection(), "main"), 1) << c.name;
        }
        const FolderState after = folderState(folder);
        EXPECT_EQ(after, before) << c.name << ": " << names(before) << "/ " << names(after);
        fs::permissions(folder, fs::perms::owner_all);
    }

    // Where there is no history, reading says so and makes none, nor its folder.
    for (const fs::path& missing : {out / "nothing" / "H", out / "empty"}) {
        if (missing.filename() == "empty") std::ofstream(missing).flush();
        std::vector<std::string> said;
        const auto reader =
            sandbox::HistoryDb::openForReading(missing, [&said](const std::string& line) { said.push_back(line); });
        EXPECT_FALSE(reader) << missing;
        ASSERT_EQ(said.size(), 1u) << missing;
        EXPECT_TRUE(contains(said[0], missing.string())) << said[0];
    }
    EXPECT_FALSE(fs::exists(out / "nothing"));
    EXPECT_EQ(fs::file_size(out / "empty"), 0u);
    EXPECT_FALSE(fs::exists(out / "empty-wal") || fs::exists(out / "empty-shm"));
}

TEST(HistoryFiles, RoundsWaitWhileAnotherProgramHoldsTheHistoryLocked) {
    // The query after the frames prints once every round has been handed over.
    const std::string rounds = "QLM_enabled 1\nquelmara\nsandbox_autopilot 1\nsandbox_frames 600\nQLM_difficulty\n";
    const fs::path folder = scratchFolder();
    const fs::path history = folder / "H";
    makeHistory(history, 1);
    const Args args = testing_support::historyAndConfig(history, folder / "c.cfg");

    // Locked before the program starts and free again before it ends: every round is kept.
    std::int64_t played = 0;
    {
        Connection other(history);
        ASSERT_TRUE(runSql(other.db, "BEGIN EXCLUSIVE"));
        FeedingFreeplay program(args, folder / "out1.txt");
        program.send(rounds);
        ASSERT_TRUE(program.printed("QLM_difficulty "));
        ASSERT_TRUE(runSql(other.db, "ROLLBACK"));
        const auto run = program.end();
        EXPECT_EQ(run.exitCode, 0) << run.all();
        played = roundsIn(history) - 1;
        EXPECT_GE(played, 5) << run.all();
        EXPECT_EQ(run.starting("History: ").size(), 1u) << "that it waits\n" << run.all();
    }

    // Locked while it plays and never freed: it says what it lost and fails.
    Connection other(history);
    FeedingFreeplay program(args, folder / "out2.txt");
    program.send("QLM_enabled\n");
    ASSERT_TRUE(program.printed("QLM_enabled "));
    ASSERT_TRUE(runSql(other.db, "BEGIN EXCLUSIVE"));
    program.send(rounds);
    ASSERT_TRUE(program.printed("QLM_difficulty "));
    const auto run = program.end();
    ASSERT_TRUE(runSql(other.db, "ROLLBACK"));
    EXPECT_EQ(run.exitCode, 1) << run.all();
    EXPECT_EQ(run.starting("History: ").size(), 1u) << run.all();
    EXPECT_TRUE(
        run.has(fmt::format("History: {} rounds not recorded in {}: database is locked", played, history.string())))
        << run.all();
    EXPECT_EQ(roundsIn(history), played + 1);
}

TEST(HistoryFiles, AFolderLockAnotherProgramHoldsHoldsUpNeitherTheStartNorTheRounds) {
    const fs::path folder = scratchFolder();
    const fs::path history = folder / "H";
    makeHistory(history, 1);
    // Held until the program has played: one that waited for it would never print the query's line.
    HeldLock lock(folder, HeldLock::Kind::Flock, HeldLock::User::Same);
    ASSERT_EQ(lock.error(), 0);
    FeedingFreeplay program(testing_support::historyAndConfig(history, folder / "c.cfg"), folder / "out.txt");
    program.send("QLM_enabled 1\nquelmara\nsandbox_autopilot 1\nsandbox_frames 600\nQLM_difficulty\n");
    const bool played = program.printed("QLM_difficulty ");
    {
        const auto reader = sandbox::HistoryDb::openForReading(history, failOnLine);
        ASSERT_TRUE(reader);
        EXPECT_EQ(sandbox::roundCount(*reader).value(), 1) << "recorded while the folder was locked";
    }
    lock.release();
    const auto run = program.end();
    ASSERT_TRUE(played) << run.all();
    EXPECT_EQ(run.exitCode, 0) << run.all();
    EXPECT_GE(roundsIn(history) - 1, 5) << "the rounds that waited, recorded once the lock went\n" << run.all();
}

TEST(HistoryFiles, ARoundTheFileRefusesIsLostAloneAmongRoundsWrittenTogether) {
    // Rounds that wait behind a lock are written together once it goes; the file refuses one of
    // them (a trigger of another program's), and only that one may be lost.
    const fs::path folder = scratchFolder();
    const fs::path history = folder / "H";
    makeHistory(history, 1);
    std::vector<std::string> said;  // before the sandbox, whose unloading still says a line
    sandbox::Sandbox box(folder / "c.cfg");
    ASSERT_TRUE(box.loadPlugin(QUELMARA_PLUGIN_PATH));
    box.host().console().setLogSink([&said](const std::string& line) { said.push_back(line); });
    std::vector<int> packRows;
    box.onRoundEnd = [&packRows](const sandbox::RoundReport& report) { packRows.push_back(report.packRound); };
    sandbox::HistoryDb::Recorder recorder = sandbox::HistoryDb::openForRecording(history, failOnLine);
    ASSERT_TRUE(recorder.history);
    Connection other(history);
    ASSERT_TRUE(runSql(other.db, "BEGIN EXCLUSIVE"));
    {
        sandbox::HistoryWriter writer(box, history, std::move(recorder.history));
        box.startTraining();
        box.setAutopilot(true);
        for (int frame = 0; frame < 20000 && packRows.size() < 5; ++frame) box.runFrame();
        ASSERT_EQ(packRows.size(), 5u);
        ASSERT_EQ(std::count(packRows.begin(), packRows.end(), 2), 1);
        ASSERT_TRUE(runSql(other.db,
                           "CREATE TRIGGER refuse_row_2 BEFORE INSERT ON rounds WHEN NEW.pack_round = 2 "
                           "BEGIN SELECT RAISE(ABORT, 'row 2 refused'); END; COMMIT"));
        EXPECT_FALSE(writer.finish());
    }
    const std::string lines = fmt::format("{}", fmt::join(said, "\n"));
    EXPECT_EQ(
        std::count_if(said.begin(), said.end(), [](const std::string& line) { return line.starts_with("History: "); }),
        1)
        << lines;
    EXPECT_TRUE(std::find(said.begin(), said.end(),
                          fmt::format("History: 1 round not recorded in {}: constraint failed", history.string())) !=
                said.end())
        << lines;
    const Connection reader(history);
    sandbox::Statement rows(reader.db, "SELECT pack_round FROM rounds ORDER BY id");
    std::vector<int> stored;
    while (rows.step() == SQLITE_ROW) stored.push_back(static_cast<int>(rows.integer(0)));
    EXPECT_EQ(stored, (std::vector<int>{1, 1, 3, 4, 5})) << "the first round is makeHistory's";
}

TEST(HistoryFiles, WithoutAHomeThereIsNoDefaultHistory) {
    const fs::path folder = scratchFolder();
    const auto noHome = [&folder](const Args& args, const fs::path& input) {
        return testing_support::run({.command = Args(freeplay) + args,
                                     .folder = folder,
                                     .input = input,
                                     .environment = {"HOME", "XDG_DATA_HOME"}});
    };
    const auto played = noHome(Args("--headless", "--autopilot", "--rounds", 2, "--config", "c.cfg"), "/dev/null");
    EXPECT_EQ(played.exitCode, 0) << played.all();
    const auto said = played.starting("History: ");
    ASSERT_EQ(said.size(), 1u) << played.all();
    EXPECT_TRUE(contains(said[0], "no default history")) << said[0];
    const auto stats = noHome(Args("--stats", "--config", "c.cfg"), "");
    EXPECT_EQ(stats.exitCode, 1);
    ASSERT_EQ(stats.lines.size(), 1u) << stats.all();
    EXPECT_TRUE(contains(stats.lines[0], "no default history")) << stats.lines[0];
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), "c.cfg") << "nothing but the configuration is made here";
    }
}

TEST(HistoryFiles, EachConnectionIsOpenedForWhatItDoes) {
    const fs::path history = scratchFolder() / "H";
    makeHistory(history, 1);
    const auto recorder = sandbox::HistoryDb::open(history, failOnLine);
    const auto reader = sandbox::HistoryDb::openForReading(history, failOnLine);
    ASSERT_TRUE(recorder && reader);
    EXPECT_EQ(sqlite3_db_readonly(recorder->connection(), "main"), 0);
    EXPECT_EQ(sqlite3_db_readonly(reader->connection(), "main"), 1);
    // Each is used by one thread at a time, so SQLite keeps no mutex for it.
    EXPECT_EQ(sqlite3_db_mutex(recorder->connection()), nullptr);
    EXPECT_EQ(sqlite3_db_mutex(reader->connection()), nullptr);

    // A statement that did not prepare hands SQLite no null statement, whatever is asked of it.
    sandbox::Statement broken(reader->connection(), "SELECT nothing FROM nowhere");
    EXPECT_FALSE(broken.ok());
    broken.reset().bind(1, std::int64_t{1});
    EXPECT_EQ(broken.step(), SQLITE_ERROR);
}

}  // namespace
