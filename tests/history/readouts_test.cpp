// freeplay's read-outs of a history (--stats, --export-csv, --report) as a user runs them: an
// output that names the history, outputs that cannot be written whole, a damaged history, rows
// that no round can hold and times outside any real date.
#include "address_sanitizer.h"
#include "freeplay_run.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

namespace {

using testing_support::Args;
using testing_support::fileText;
using testing_support::FreeplayResult;
using testing_support::quoted;
using testing_support::runCommand;

// Runs SQL on a history as another program would.
void runSql(const std::filesystem::path& history, const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(history.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::int64_t sqlNumber(const std::filesystem::path& history, const char* query) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    std::int64_t value = -1;
    if (sqlite3_open(history.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        value = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The read-outs that write a file, by their option.
constexpr const char* fileOptions[] = {"--export-csv", "--report"};

// Each test reads a copy of one history of 20 autopilot rounds, recorded once.
class Readouts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Each test runs in a process of its own, perhaps beside another: a folder of its own too.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / "quelmara-tests" / ("readouts-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        recorded_ = folder / "recorded.sqlite";
        const FreeplayResult played = testing_support::run(
            {.command = Args(testing_support::freeplayPath, "--headless", "--autopilot", "--rounds", 20,
                             testing_support::historyAndConfig(recorded_, folder / "c.cfg")),
             .input = "/dev/null"});
        ASSERT_EQ(played.exitCode, 0) << played.all();
    }

    void SetUp() override {
        folder_ = testing_support::scratchFolder();
        history_ = folder_ / "h.sqlite";
        std::filesystem::copy_file(recorded_, history_);
    }

    FreeplayResult read(const Args& args) const {
        return runCommand(
            Args(testing_support::freeplayPath, args, testing_support::historyAndConfig(history_, folder_ / "c.cfg")));
    }

    // Ten times the rounds (copies of the recorded ones), the history no longer in WAL mode and
    // its schema on its first page: a file whose pages can be damaged where they lie, and an
    // export larger than 8 KiB.
    void growHistory() {
        runSql(history_,
               "PRAGMA journal_mode = DELETE;"
               "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 9) "
               "INSERT INTO rounds (ended_at_ms, mode, pack_round, start_pitch, start_yaw, start_roll, target_pitch,"
               " target_yaw, target_roll, ticks, replay, new_best, steered_by, difficulty, entropy, inputs) "
               "SELECT ended_at_ms + k * 1000, mode, pack_round, start_pitch, start_yaw, start_roll, target_pitch,"
               " target_yaw, target_roll, ticks, replay, new_best, steered_by, difficulty, entropy, inputs "
               "FROM rounds, n ORDER BY k, id;"
               // Pages large enough that the first holds the whole schema, its indexes' long
               // conditions and all.
               "PRAGMA page_size = 16384; VACUUM;");
        ASSERT_EQ(sqlNumber(history_, "SELECT count(*) FROM rounds"), 200);
    }

    inline static std::filesystem::path recorded_;
    std::filesystem::path folder_;
    std::filesystem::path history_;
};

TEST_F(Readouts, AnOutputThatIsTheHistoryOrItsCompanionIsRefused) {
    struct Case {
        const char* name;
        std::function<std::filesystem::path(const std::filesystem::path& folder, const std::filesystem::path& history)>
            output;
    };
    const auto companion = [](const char* suffix) {
        return [suffix](const std::filesystem::path&, const std::filesystem::path& history) {
            return std::filesystem::path(history.string() + suffix);
        };
    };
    const Case cases[] = {
        {"the same path", [](const auto&, const auto& history) { return history; }},
        {"a ./ form", [](const auto& folder, const auto&) { return folder / "." / "h.sqlite"; }},
        {"a path through ..",
         [](const auto& folder, const auto&) {
             std::filesystem::create_directories(folder / "sub");
             return folder / "sub" / ".." / "h.sqlite";
         }},
        {"a symbolic link",
         [](const auto& folder, const auto& history) {
             std::filesystem::create_symlink(history, folder / "link.png");
             return folder / "link.png";
         }},
        {"a hard link",
         [](const auto& folder, const auto& history) {
             std::filesystem::create_hard_link(history, folder / "hard.csv");
             return folder / "hard.csv";
         }},
        {"its -wal", companion("-wal")},
        {"its -shm", companion("-shm")},
        {"its -journal", companion("-journal")},
    };
    const std::string before = fileText(history_);
    for (const Case& c : cases) {
        for (const char* option : fileOptions) {
            const std::filesystem::path output = c.output(folder_, history_);
            const bool existed = std::filesystem::exists(output);
            const FreeplayResult result = read(Args(option, output));
            EXPECT_NE(result.exitCode, 0) << c.name << " " << option;
            ASSERT_EQ(result.lines.size(), 1u) << c.name << " " << option << ":\n" << result.all();
            EXPECT_EQ(result.lines[0].rfind("freeplay: will not write " + output.string() + ": it is the history", 0),
                      0u)
                << result.lines[0];
            EXPECT_TRUE(fileText(history_) == before) << c.name << " " << option << ": the history changed";
            EXPECT_EQ(std::filesystem::exists(output), existed) << c.name << " " << option;
            EXPECT_FALSE(std::filesystem::exists(history_.string() + ".corrupt")) << c.name << " " << option;
            for (const char* made : {"link.png", "hard.csv"}) std::filesystem::remove(folder_ / made);
        }
    }
    const FreeplayResult stats = read("--stats");
    EXPECT_EQ(stats.exitCode, 0);
    EXPECT_EQ(stats.starting("pack round ").size(), 10u) << stats.all();
}

// A full disk, a device and a FIFO: the write is refused or fails, is said in one line, and an
// older file at the path stays whole.
TEST_F(Readouts, AnOutputThatCannotBeWrittenWholeFailsAndKeepsTheOldFile) {
    growHistory();
    const std::filesystem::path full = folder_ / "full";
    std::filesystem::create_directories(full);
    // Unmounted however the test ends, so that the folder can be removed.
    struct Mount {
        std::filesystem::path at;
        bool made = runCommand(Args("mount", "-t", "tmpfs", "-o", "size=8k", "tmpfs", at)).exitCode == 0;
        ~Mount() {
            if (made) {
                EXPECT_EQ(runCommand(Args("umount", at)).exitCode, 0);
            }
        }
    } const mounted{full};
    const std::filesystem::path fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader on the FIFO, so that a writer would not wait for one.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    struct Case {
        const char* name;
        std::filesystem::path output;
        bool holdsOldText;
    };
    std::vector<Case> cases = {{"/dev/full", "/dev/full", false}, {"a FIFO", fifo, false}};
    if (mounted.made) cases.push_back({"a full disk", full / "out", true});
    for (const Case& c : cases) {
        for (const char* option : fileOptions) {
            if (c.holdsOldText) std::ofstream(c.output) << "old text\n";
            const FreeplayResult result = read(Args(option, c.output));
            EXPECT_NE(result.exitCode, 0) << c.name << " " << option;
            ASSERT_EQ(result.lines.size(), 1u) << c.name << " " << option << ":\n" << result.all();
            EXPECT_EQ(result.lines[0].rfind("freeplay: cannot write ", 0), 0u) << result.lines[0];
            if (c.holdsOldText) {
                EXPECT_EQ(fileText(c.output), "old text\n") << c.name << " " << option;
                std::size_t files = 0;
                for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(full)) ++files;
                EXPECT_EQ(files, 1u) << c.name << " " << option << ": a temporary file was left";
            }
        }
    }
    ::close(reader);
    if (!mounted.made) GTEST_SKIP() << "the full disk needs a tmpfs mounted, which takes root";
}

TEST_F(Readouts, ADamagedHistoryIsSaidToBeUnreadableAndWritesNothing) {
    growHistory();
    // Garbage over every page after the first (which holds the schema, so that the file still
    // opens as a history): whatever a read-out reads of the rounds is damaged.
    const std::int64_t pageSize = sqlNumber(history_, "PRAGMA page_size");
    const std::int64_t pages = sqlNumber(history_, "PRAGMA page_count");
    ASSERT_GT(pages, 8);
    {
        std::fstream file(history_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(pageSize);
        for (std::int64_t i = 0; i < pageSize * (pages - 1); ++i) file.put(static_cast<char>(0xa5 ^ (i * 7)));
        ASSERT_TRUE(file.good());
    }
    const std::filesystem::path output = folder_ / "out";
    for (const Args& args : {Args("--stats"), Args("--export-csv", output), Args("--report", output)}) {
        std::ofstream(output) << "a good file\n";
        const FreeplayResult result = read(args);
        EXPECT_NE(result.exitCode, 0) << args << ":\n" << result.all();
        EXPECT_EQ(result.starting("freeplay: cannot read " + history_.string() + ": ").size(), 1u) << args << ":\n"
                                                                                                   << result.all();
        EXPECT_TRUE(result.starting("pack round ").empty()) << args << ":\n" << result.all();
        EXPECT_EQ(fileText(output), "a good file\n") << args;
    }
}

TEST_F(Readouts, RowsNoRoundCanHoldAreCountedWhenLeftOut) {
    runSql(history_,
           "UPDATE rounds SET mode = 1099511627776 WHERE id = 3; UPDATE rounds SET ticks = 'x' WHERE id = 4;");
    const std::filesystem::path csv = folder_ / "rounds.csv";
    const FreeplayResult result = read(Args("--export-csv", csv));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.has("freeplay: 2 rounds in " + history_.string() + " hold values no round can have: left out"))
        << result.all();
    const std::vector<std::string> rows = lines(fileText(csv));
    ASSERT_EQ(rows.size(), 19u);
    for (const std::string& row : rows) {
        EXPECT_NE(row.rfind("3,", 0), 0u);
        EXPECT_NE(row.rfind("4,", 0), 0u);
    }
}

TEST_F(Readouts, TimesOutsideAnyRealDateAreLeftOutOfSessionsAndHaveNoCsvTime) {
    struct Case {
        int id;
        const char* endedAtMs;
        const char* csvTime;  // empty: outside any real date
    };
    const Case cases[] = {
        {1, "-9223372036854775808", ""},
        {2, "9223372036854775807", ""},
        {3, "-1", ""},
        {4, "253402300800000", ""},
        {5, "0", "1970-01-01T00:00:00.000Z"},
        {6, "253402300799999", "9999-12-31T23:59:59.999Z"},
    };
    for (const Case& c : cases) {
        runSql(history_,
               "UPDATE rounds SET ended_at_ms = " + std::string(c.endedAtMs) + " WHERE id = " + std::to_string(c.id));
    }
    const std::string leftOut =
        "freeplay: 4 rounds in " + history_.string() + " ended at no real date (before 1970 or after 9999): left out";

    const FreeplayResult stats = read("--stats");
    EXPECT_EQ(stats.exitCode, 0);
    EXPECT_EQ(stats.count(leftOut), 1) << stats.all();
    int inSessions = 0;
    for (const std::string& line : stats.starting("practice session ")) {
        int year = 0, rounds = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "practice session %d-%*d-%*d %*d:%*d: %d rounds", &year, &rounds), 2)
            << line;
        EXPECT_GE(year, 1969) << line;  // the local time of 1970-01-01 00:00 UTC
        EXPECT_LE(year, 10000) << line;
        inSessions += rounds;
    }
    EXPECT_EQ(inSessions, 16) << stats.all();

    const std::filesystem::path csv = folder_ / "rounds.csv";
    const FreeplayResult exported = read(Args("--export-csv", csv));
    EXPECT_EQ(exported.exitCode, 0) << exported.all();
    const std::vector<std::string> rows = lines(fileText(csv));
    ASSERT_EQ(rows.size(), 21u);
    for (const Case& c : cases) {
        EXPECT_EQ(rows[static_cast<std::size_t>(c.id)].rfind(std::to_string(c.id) + "," + c.csvTime + ",", 0), 0u)
            << rows[static_cast<std::size_t>(c.id)];
    }

    const FreeplayResult report = read(Args("--report", folder_ / "r.png"));
    EXPECT_EQ(report.exitCode, 0) << report.all();
    EXPECT_EQ(report.count(leftOut), 1) << report.all();
    EXPECT_EQ(fileText(folder_ / "r.png").substr(1, 3), "PNG");
}

TEST_F(Readouts, RowsNoRoundCanBeAreLeftOutOfEveryReadOut) {
    // Row i + 1 gets case i. Each would be its pack row's best (one tick) if it were counted.
    const char* const cases[] = {
        "ticks = 0, inputs = x''",
        "pack_round = 11",
        "inputs = hex(zeroblob(3))",  // text of six characters, a tick's length
        "entropy = zeroblob(1000)",   // a pack round draws none
        "entropy = ''",
        "mode = 1",  // a random round on a pack row
        "steered_by = 0",
        "difficulty = 26",
        "replay = 2",
        "start_yaw = 0.5",
        "ended_at_ms = 'soon'",
    };
    const int bad = static_cast<int>(std::size(cases));
    for (int i = 0; i < bad; ++i) {
        runSql(history_, "UPDATE rounds SET ticks = 1, inputs = zeroblob(6), " + std::string(cases[i]) +
                             " WHERE id = " + std::to_string(i + 1));
    }
    const std::string leftOut = "freeplay: " + std::to_string(bad) + " rounds in " + history_.string() +
                                " hold values no round can have: left out";

    const FreeplayResult stats = read("--stats");
    EXPECT_EQ(stats.exitCode, 0) << stats.all();
    EXPECT_EQ(stats.count(leftOut), 1) << stats.all();
    int attempts = 0;
    for (const std::string& line : stats.starting("pack round ")) {
        int row = 0, tried = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "pack round %d: %d attempts", &row, &tried), 2) << line;
        EXPECT_LE(row, 10) << line;
        EXPECT_EQ(line.find("best 0.0"), std::string::npos) << line;
        attempts += tried;
    }
    EXPECT_EQ(attempts, 20 - bad) << stats.all();

    const std::filesystem::path csv = folder_ / "rounds.csv";
    const FreeplayResult exported = read(Args("--export-csv", csv));
    EXPECT_EQ(exported.exitCode, 0) << exported.all();
    EXPECT_EQ(exported.count(leftOut), 1) << exported.all();
    const std::vector<std::string> rows = lines(fileText(csv));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(21 - bad)) << fileText(csv);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GT(std::stoi(rows[i]), bad) << rows[i];

    const FreeplayResult report = read(Args("--report", folder_ / "r.png"));
    EXPECT_EQ(report.exitCode, 0) << report.all();
    EXPECT_EQ(report.count(leftOut), 1) << report.all();

    std::string replays;
    for (int id = 1; id <= bad; ++id) {
        const std::string damaged = "its row in " + history_.string() + " is damaged";
        const FreeplayResult coached = read(Args("--coach", id));
        EXPECT_NE(coached.exitCode, 0) << cases[id - 1] << "\n" << coached.all();
        EXPECT_EQ(coached.starting("freeplay: round " + std::to_string(id) + " cannot be coached: " + damaged).size(),
                  1u)
            << cases[id - 1] << "\n"
            << coached.all();
        replays += "sandbox_replay " + std::to_string(id) + "\nsandbox_frames 5\n";
    }
    const FreeplayResult replayed =
        testing_support::runFreeplay(replays, testing_support::historyAndConfig(history_, folder_ / "c.cfg"));
    for (int id = 1; id <= bad; ++id) {
        EXPECT_EQ(replayed
                      .starting("sandbox_replay: round " + std::to_string(id) + " cannot be played back: its row in " +
                                history_.string() + " is damaged")
                      .size(),
                  1u)
            << cases[id - 1] << "\n"
            << replayed.all();
    }
    EXPECT_TRUE(replayed.starting("Replay of round ").empty()) << replayed.all();
}

}  // namespace

namespace {

// The address space freeplay is held to where a blob must not be read; none under
// AddressSanitizer (the line then says the blob went unread).
constexpr const char* memoryBound = sandbox::builtWithAddressSanitizer ? "" : "ulimit -v 300000 && ";

TEST_F(Readouts, AnOversizedEntropyIsRefusedUnread) {
    struct Case {
        const char* set;
        const char* bytes;
    };
    // Round 1 is of the pack; the last is made a random round. The largest would take more
    // memory to read than the coach is given.
    const Case cases[] = {
        {"entropy = zeroblob(1)", "1"},
        {"entropy = zeroblob(350000000)", "350000000"},
        {"mode = 1, pack_round = 0, entropy = zeroblob(129)", "129"},
    };
    for (const Case& c : cases) {
        runSql(history_, "UPDATE rounds SET " + std::string(c.set) + " WHERE id = 1");
        const FreeplayResult coached =
            runCommand(Args("sh", "-c", std::string(memoryBound) + "exec \"$0\" \"$@\"", testing_support::freeplayPath,
                            "--coach", 1, testing_support::historyAndConfig(history_, folder_ / "c.cfg")));
        EXPECT_NE(coached.exitCode, 0) << c.set << "\n" << coached.all();
        EXPECT_EQ(coached.count("freeplay: round 1 cannot be coached: its row in " + history_.string() +
                                " is damaged (its entropy column holds what no round's can: " + c.bytes + " bytes)"),
                  1)
            << c.set << "\n"
            << coached.all();
    }
}

}  // namespace
