// The round history: freeplay recording into real SQLite files, --stats, --export-csv, --report,
// a damaged file, two processes at once, and playbacks of recorded rounds.
#include "freeplay_run.h"
#include "owned_commands.h"
#include "pack_round_record.h"

#include "history_db.h"
#include "history_queries.h"
#include "history_stats.h"
#include "history_writer.h"
#include "playback_command.h"

#include <cairo.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

namespace {

using testing_support::Args;
using testing_support::quoted;
using testing_support::runCommand;
using testing_support::runFreeplay;
using testing_support::scratchFolder;

// `freeplay --headless --autopilot --rounds N` recording into the history.
testing_support::FreeplayResult playRounds(int rounds, const std::filesystem::path& history,
                                           const std::filesystem::path& config) {
    // Input comes from /dev/null, so the program meets the end of its input at once and cannot
    // wait for commands.
    return testing_support::run({.command = Args(testing_support::freeplayPath, "--headless", "--autopilot", "--rounds",
                                                 rounds, testing_support::historyAndConfig(history, config)),
                                 .input = "/dev/null"});
}

// Puts `what` ahead of the history and configuration arguments and starts a new process, so
// whatever it shows must have come from the files an earlier run left on disk.
testing_support::FreeplayResult readHistory(const Args& what, const std::filesystem::path& history,
                                            const std::filesystem::path& config) {
    return runCommand(Args(testing_support::freeplayPath, what, testing_support::historyAndConfig(history, config)));
}

// Counts through the library rather than the program. Any line that opening reports fails the test
// without stopping it, and -1 stands for a file that could not be opened, which matches no
// expected count.
std::int64_t roundsIn(const std::filesystem::path& history) {
    const auto db = sandbox::HistoryDb::open(history, [](const std::string& line) { ADD_FAILURE() << line; });
    return db ? sandbox::roundCount(*db).value() : -1;
}

TEST(History, AutopilotRoundsShowInStatsCsvAndReport) {
    const std::filesystem::path folder = scratchFolder();
    const std::filesystem::path history = folder / "h.sqlite", config = folder / "c.cfg";
    // Twenty rounds take the autopilot through the ten pack rounds twice, which is where the two
    // attempts a row below come from.
    ASSERT_EQ(playRounds(20, history, config).exitCode, 0);

    const auto stats = readHistory("--stats", history, config);
    ASSERT_EQ(stats.exitCode, 0) << stats.all();
    const auto rows = stats.starting("pack round ");
    ASSERT_EQ(rows.size(), 10u) << stats.all();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int row = 0, attempts = 0;
        double best = 0, median = 0;
        // sscanf gives 4 only if the wording up to the last number matches and all four numbers
        // are read.
        ASSERT_EQ(std::sscanf(rows[i].c_str(), "pack round %d: %d attempts, best %lf s, median of last 10 %lf s", &row,
                              &attempts, &best, &median),
                  4)
            << rows[i];
        EXPECT_EQ(row, static_cast<int>(i) + 1);
        EXPECT_EQ(attempts, 2);
        EXPECT_GT(best, 0.0);
        // The median of two attempts is their mean, so it cannot be below the best; it equals the
        // best when both took the same time.
        EXPECT_GE(median, best);
    }
    const auto sessions = stats.starting("practice session ");
    ASSERT_EQ(sessions.size(), 1u) << stats.all();
    // The rounds come from one run, back to back, so they form a single session.
    EXPECT_NE(sessions[0].find(": 20 rounds, median "), std::string::npos) << sessions[0];

    const std::filesystem::path csv = folder / "rounds.csv";
    ASSERT_EQ(readHistory(Args("--export-csv", csv), history, config).exitCode, 0);
    std::istringstream lines(testing_support::fileText(csv));
    std::string line;
    std::getline(lines, line);
    // rfind with position 0 looks only at the start of the line, so the header has to begin with
    // these columns.
    EXPECT_EQ(line.rfind("id,ended_at_utc,mode,pack_round,", 0), 0u) << line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        int id = 0, mode = -1, packRound = 0;
        // `%*[^,]` skips the time without storing or counting it, hence 3 for the three numbers
        // kept. It needs at least one character, so an empty time fails here too.
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%*[^,],%d,%d,", &id, &mode, &packRound), 3) << line;
        // In a new file the ids run from 1 without a hole, and the export keeps their order.
        EXPECT_EQ(id, count);
        EXPECT_EQ(mode, 0);
        // Rounds 1 to 10 are pack rounds 1 to 10, then the pack starts over: round 11 gives 10 %
        // 10 + 1 = 1 and round 20 gives 19 % 10 + 1 = 10.
        EXPECT_EQ(packRound, (count - 1) % 10 + 1);
        EXPECT_NE(line.find(",autopilot,"), std::string::npos) << line;
    }
    EXPECT_EQ(count, 20);

    const std::filesystem::path png = folder / "report.png";
    ASSERT_EQ(readHistory(Args("--report", png), history, config).exitCode, 0);
    // On failure cairo returns a surface in an error state, not null, so the status has to be
    // checked before the size and pixels are read.
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    // Rows are stride bytes apart, which can be more than width * 4, so the row offset is worked
    // out from the stride.
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* pixels = cairo_image_surface_get_data(image);
    std::set<std::uint32_t> colours;
    // Looking at each third pixel both ways reads about a ninth of the image, enough to tell a
    // drawn page from a blank one.
    for (int y = 0; y < height; y += 3) {
        for (int x = 0; x < width; x += 3) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4,
                        4);
            // The mask drops the top byte, which holds alpha or nothing, so that one colour is not
            // counted several times.
            colours.insert(pixel & 0xffffffu);
        }
    }
    cairo_surface_destroy(image);
    EXPECT_GT(colours.size(), 20u) << "charts, lines and text, not one flat colour";
}

TEST(History, AFileThatIsNoHistoryIsMovedAsideAndANewOneStarted) {
    // Bytes that are no database go aside; another program's database is refused and left as it is.
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // path as their argument.
        void (*make)(const std::filesystem::path& path);
        bool movedAside;
    };
    const Case cases[] = {
        {"garbage",
         [](const std::filesystem::path& p) {
             // The stream is a temporary, closed at the end of the statement, so the bytes are in
             // the file before it is read back.
             std::ofstream(p, std::ios::binary) << std::string(5000, '\x5a') << "not sqlite";
         },
         true},
        {"another program's database",
         [](const std::filesystem::path& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             // Creating a table makes SQLite write a real, valid database, one that has a table
             // but not those of the history.
             sqlite3_exec(db, "CREATE TABLE photos (name TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         false},
    };
    for (const Case& c : cases) {
        const std::filesystem::path folder = scratchFolder();
        const std::filesystem::path history = folder / "G";
        c.make(history);
        // Taken before the program runs, to compare byte for byte with what is left afterwards.
        const std::string before = testing_support::fileText(history);
        // An earlier moved-aside file stays as it is.
        std::ofstream(folder / "G.corrupt") << "earlier";
        const auto run = playRounds(1, history, folder / "c.cfg");
        // The run has to succeed in both cases, even where the database is refused: trouble with
        // the history does not stop play.
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.all();
        EXPECT_EQ(run.starting("History: ").size(), 1u) << run.all();
        EXPECT_EQ(testing_support::fileText(folder / "G.corrupt"), "earlier");
        if (c.movedAside) {
            // G.corrupt is taken, so the next name is G.corrupt-2. EXPECT_TRUE on the comparison
            // keeps thousands of raw bytes out of the failure message.
            EXPECT_TRUE(testing_support::fileText(folder / "G.corrupt-2") == before)
                << c.name << ": moved aside unchanged";
            // The new file already holds the round of this same run, so recording went on after
            // the move.
            EXPECT_EQ(roundsIn(history), 1) << c.name;
        } else {
            EXPECT_FALSE(std::filesystem::exists(folder / "G.corrupt-2")) << c.name;
            EXPECT_TRUE(testing_support::fileText(history) == before) << c.name << ": left as it was";
        }
    }
}

TEST(History, TwoProcessesRecordingIntoOneFileKeepEveryRound) {
    // Both start at once on a file neither has seen: they race to set it up, or, where it holds
    // garbage, to move it aside. A few trials each, as the race goes either way.
    const std::string garbage(5000, '\x5a');
    for (const bool startsAsGarbage : {false, true}) {
        for (int trial = 0; trial < 10; ++trial) {
            // Each trial needs its own folder: once the file is set up there is nothing left to
            // race for.
            const std::filesystem::path folder = scratchFolder();
            const std::filesystem::path history = folder / "shared.sqlite";
            if (startsAsGarbage) std::ofstream(history, std::ios::binary) << garbage;
            // Builds `(a & b & wait)`. A bare wait returns 0 whatever its children returned, so
            // the exit code covers only the shell; a program that failed shows as missing rounds
            // in the count below.
            std::string command = "(";
            for (const char* name : {"a", "b"}) {
                // Each process has its own configuration file, so the history is the only file
                // they share.
                command += Args(testing_support::freeplayPath, "--headless", "--autopilot", "--rounds", 4,
                                testing_support::historyAndConfig(history, folder / (std::string(name) + ".cfg")))
                               .shellLine() +
                           " < /dev/null > /dev/null & ";
            }
            command += "wait)";
            ASSERT_EQ(testing_support::runShell(command).exitCode, 0);
            EXPECT_EQ(roundsIn(history), 8) << (startsAsGarbage ? "garbage" : "new") << ", trial " << trial;
            if (startsAsGarbage) {
                // The folder is new, so the first move takes the plain name and must carry the
                // garbage whole. The process that comes second has to notice that the file has
                // been replaced and use it.
                EXPECT_EQ(testing_support::fileText(folder / "shared.sqlite.corrupt"), garbage) << "trial " << trial;
                EXPECT_FALSE(std::filesystem::exists(folder / "shared.sqlite.corrupt-2"))
                    << "trial " << trial << ": the new history was moved aside too";
            }
        }
    }
}

TEST(History, OpeningANewFileWhileAnotherProgramSetsItUpWaitsForIt) {
    const std::filesystem::path folder = scratchFolder();
    const std::filesystem::path history = folder / "new.sqlite";
    // Another program has the new file open for writing, as while it gives the file its schema.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(history.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, and the open transaction holds it until the
    // rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; CREATE TABLE scratch (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    // Lets go of the lock after 300 ms while the main thread is inside open, which must therefore
    // keep trying for longer than that. The rollback removes the scratch table, so open finds a
    // file that still has no schema.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    std::vector<std::string> said;
    const auto db = sandbox::HistoryDb::open(history, [&said](const std::string& line) { said.push_back(line); });
    // The join comes before the close, as the thread still uses the connection until its rollback
    // is done.
    release.join();
    sqlite3_close(other);
    EXPECT_TRUE(db != nullptr);
    // The message is only built when the check fails, and then there is a first line to show.
    EXPECT_TRUE(said.empty()) << said.front();
}

TEST(History, AKilledProgramLosesOnlyTheRoundInProgress) {
    const std::filesystem::path folder = scratchFolder();
    // A few rounds and part of one more; the value it then prints shows that all frames have run.
    const std::filesystem::path input = folder / "script.txt";
    std::ofstream(input) << "QLM_enabled 1\nquelmara\nsandbox_autopilot 1\nsandbox_frames 340\nQLM_difficulty\n";
    // Ends with `--history` so that each of the two runs can add its own file name.
    const Args program(testing_support::freeplayPath, "--headless", "--config", folder / "c.cfg", "--history");
    // The undisturbed run: it reaches the end of its input and exits by itself, and its count is
    // the measure for the killed one.
    ASSERT_EQ(testing_support::run({.command = program + Args(folder / "whole.sqlite"), .input = input}).exitCode, 0);
    // The same, but the input stays open, so the program waits for more until it is killed.
    const std::string output = quoted(folder / "out.txt"), feeder = quoted(folder / "feeder.pid");
    // The feeder writes its process id (`\$$` is left for the inner shell), sends the script, then
    // becomes sleep through exec, keeping both the id and the open pipe. `$!` is the last command
    // of the pipeline, the program. The loop looks for the printed value for up to 1200 * 0.1 s =
    // 120 s. The feeder is killed as well, so it does not linger, and `wait $program` comes last
    // to make the program's status the exit code of the whole.
    const auto killed = testing_support::runShell(
        "sh -c \"echo \\$$ > " + feeder + "; cat " + quoted(input) + "; exec sleep 120\" 2> /dev/null | " +
        (program + Args(folder / "killed.sqlite")).shellLine() + " > " + output + " 2>&1 & program=$!; " +
        "for i in $(seq 1 1200); do grep -q '^QLM_difficulty ' " + output + " && break; sleep 0.1; done; " +
        "sleep 0.2; kill -KILL $program; kill $(cat " + feeder + "); wait $program");
    // A shell reports death by a signal as 128 plus its number, here 128 + 9 = 137; a program that
    // had ended by itself would give another code.
    EXPECT_EQ(killed.exitCode, 128 + SIGKILL) << "it was killed while it waited";
    EXPECT_TRUE(testing_support::fileText(folder / "out.txt").find("QLM_difficulty") != std::string::npos)
        << "after all its frames";
    const std::int64_t whole = roundsIn(folder / "whole.sqlite");
    // Without this, two empty histories would pass as equal.
    EXPECT_GE(whole, 3);
    // SIGKILL cannot be caught, so nothing is written on the way out: equal counts mean each
    // finished round was in the file before the kill.
    EXPECT_EQ(roundsIn(folder / "killed.sqlite"), whole);
}

TEST(History, RecordedRoundsPlayBackToTheTickTheyEndedOn) {
    const std::filesystem::path folder = scratchFolder();
    const std::filesystem::path history = folder / "h.sqlite", config = folder / "c.cfg";
    // Pack rounds (the first one after the start ends on an odd tick), then random, wheels-up
    // and wheels-down rounds.
    ASSERT_EQ(playRounds(12, history, config).exitCode, 0);
    // This run adds to the same history, so its rounds get the ids from 13 on.
    const auto random = runFreeplay(
        "QLM_enabled 1\nQLM_training_mode 1\nquelmara\nsandbox_autopilot 1\nsandbox_frames 400\n"
        "QLM_training_mode 3\nquelmara\nsandbox_frames 300\nQLM_training_mode 2\nquelmara\nsandbox_frames 300\n",
        testing_support::historyAndConfig(history, config));
    ASSERT_EQ(random.exitCode, 0) << random.all();
    const std::int64_t recorded = roundsIn(history);
    // With at least 16 rounds, ids 13, 14 and recorded - 3 all exist and belong to the second run.
    ASSERT_GT(recorded, 15);
    const std::string configBefore = testing_support::fileText(config);

    std::string script = "QLM_enabled 1\n";
    // Rounds 1, 2, 5 and 10 lie in the first pass through the pack and 11 starts the second pass;
    // 13 and 14 open the second run, and the last two come from its end.
    std::vector<std::int64_t> ids = {1, 2, 5, 10, 11, 13, 14, recorded - 3, recorded};
    // The 400 frames give each playback time to end before the next command starts another.
    for (std::int64_t id : ids) script += "sandbox_replay " + std::to_string(id) + "\nsandbox_frames 400\n";
    script += "QLM_best_times\nwriteconfig\n";
    const auto playbacks = runFreeplay(script, testing_support::historyAndConfig(history, config));
    ASSERT_EQ(playbacks.exitCode, 0) << playbacks.all();
    const auto ended = playbacks.starting("Replay of round ");
    int asRecorded = 0;
    // A playback that ended on a different tick, or never ended, leaves the sum short of the
    // number of ids.
    for (const std::string& line : ended) asRecorded += line.find(", as recorded") != std::string::npos ? 1 : 0;
    EXPECT_EQ(asRecorded, static_cast<int>(ids.size())) << playbacks.all();
    EXPECT_EQ(roundsIn(history), recorded) << "played-back rounds are not recorded again";
    // The fast-forward through the pack set no best time of its own, in the plugin or the file.
    const std::size_t saved = configBefore.find("QLM_best_times ");
    ASSERT_NE(saved, std::string::npos);
    // Cuts out the setting from its name to the end of its line, without the line break. On a last
    // line without one, substr stops at the end of the text.
    const std::string bestTimes = configBefore.substr(saved, configBefore.find('\n', saved) - saved);
    // The output shows the value the plugin holds; the check after it reads what writeconfig
    // saved.
    EXPECT_TRUE(playbacks.has(bestTimes)) << playbacks.all();
    EXPECT_NE(testing_support::fileText(config).find(bestTimes), std::string::npos)
        << testing_support::fileText(config);

    // One id that is a number but not in the history, and one that is no number: each has its own
    // message.
    const auto missing = runFreeplay("sandbox_replay 99999\nsandbox_replay x\n", Args("--history", history));
    EXPECT_TRUE(missing.has("sandbox_replay: no round 99999 in " + history.string())) << missing.all();
    EXPECT_TRUE(missing.has("sandbox_replay: usage: sandbox_replay ID, the number of a recorded round"));
}

TEST(History, SessionsSplitAtTheConfiguredGap) {
    using sandbox::RoundTime;
    constexpr std::int64_t minute = std::int64_t{60} * 1000;
    // Rounds ending at these minutes; gaps of 20 minutes and less stay in one session.
    const std::vector<std::int64_t> minutes = {0, 1, 21, 42, 43, 100, 200, 201, 202, 300, 301};
    std::vector<RoundTime> rounds;
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        rounds.push_back(RoundTime{0, 1'700'000'000'000 + minutes[i] * minute, 1, 120 + static_cast<int>(i)});
    }
    struct Case {
        std::int64_t gapMinutes;
        std::vector<std::size_t> sizes;
    };
    // The gaps between the rounds are 1, 20, 21, 1, 57, 100, 1, 1, 98 and 1 minutes, and only a
    // gap longer than the limit splits. At 20 the cuts fall at 21, 57, 100 and 98, giving 3, 2, 1,
    // 3, 2; at 19 the 20 cuts too. At 99 only the 100 cuts, and at 100 nothing does.
    for (const Case& c : {Case{20, {3, 2, 1, 3, 2}}, Case{21, {5, 1, 3, 2}}, Case{19, {2, 1, 2, 1, 3, 2}},
                          Case{99, {6, 5}}, Case{100, {11}}}) {
        std::vector<std::size_t> sizes;
        for (const auto& session : sandbox::splitSessions(rounds, c.gapMinutes * minute))
            sizes.push_back(session.ticks.size());
        EXPECT_EQ(sizes, c.sizes) << "gap " << c.gapMinutes;
    }

    // Through the program: the gap comes from the configuration file.
    const std::filesystem::path folder = scratchFolder();
    const std::filesystem::path history = folder / "h.sqlite", config = folder / "c.cfg";
    {
        // The block closes this connection before the program opens the same file.
        auto db = sandbox::HistoryDb::open(history, [](const std::string& line) { ADD_FAILURE() << line; });
        ASSERT_TRUE(db);
        std::vector<sandbox::RoundRecord> records;
        records.reserve(rounds.size());
        for (const RoundTime& round : rounds) {
            records.push_back(testing_support::packRoundRecord(1, round.ticks, round.endedAtMs));
        }
        ASSERT_TRUE(db->addAll(records));
    }
    for (const Case& c : {Case{20, {3, 2, 1, 3, 2}}, Case{19, {2, 1, 2, 1, 3, 2}}}) {
        // Opening the stream empties the file, so each case runs with its own gap as the only
        // setting.
        std::ofstream(config) << "sandbox_session_gap_minutes \"" << c.gapMinutes << "\"\n";
        const auto stats = readHistory("--stats", history, config);
        const auto lines = stats.starting("practice session ");
        // At most five sessions are listed, the latest ones. A gap of 19 makes six, so the oldest
        // is left out.
        const std::size_t shown = std::min<std::size_t>(5, c.sizes.size());
        ASSERT_EQ(lines.size(), shown) << stats.all();
        for (std::size_t i = 0; i < shown; ++i) {
            // Skips the sessions not shown: with six sizes, i = 0 reads index 6 - 5 + 0 = 1, so
            // the lines run from the older to the newer.
            const std::size_t size = c.sizes[c.sizes.size() - shown + i];
            // The leading colon and space keep a size of 3 from matching a line that says 13
            // rounds.
            EXPECT_NE(lines[i].find(": " + std::to_string(size) + " rounds, median "), std::string::npos) << lines[i];
        }
    }
    // writeconfig keeps the gap.
    const auto saved =
        runFreeplay("sandbox_session_gap_minutes 45\nwriteconfig\n", Args("--no-history", "--config", config));
    // The loop left a gap of 19 in the file, so a 45 can only have been written by writeconfig.
    EXPECT_NE(testing_support::fileText(config).find("sandbox_session_gap_minutes \"45\""), std::string::npos)
        << saved.all();
}

TEST(History, PureArithmetic) {
    struct MedianCase {
        std::vector<int> ticks;
        double median;
    };
    // No rounds give 0 rather than an error; an odd count gives the middle value once sorted (1,
    // 5, 9 gives 5), and an even one the mean of the middle two (2 and 3 give 2.5). Halves are
    // exact in a double, so plain equality works.
    for (const MedianCase& c :
         {MedianCase{{}, 0.0}, MedianCase{{7}, 7.0}, MedianCase{{9, 1, 5}, 5.0}, MedianCase{{4, 1, 3, 2}, 2.5}}) {
        EXPECT_EQ(sandbox::medianTicks(c.ticks), c.median);
    }
    struct FieldCase {
        const char* text;
        const char* field;
    };
    // A comma, a quote or a line break puts the field in quotes, with quotes inside it doubled;
    // other text stays bare.
    for (const FieldCase& c :
         {FieldCase{"autopilot", "autopilot"}, FieldCase{"a,b", "\"a,b\""},
          FieldCase{"say \"hi\"", "\"say \"\"hi\"\"\""}, FieldCase{"two\nlines", "\"two\nlines\""}}) {
        EXPECT_EQ(sandbox::csvField(c.text), c.field);
    }
    sandbox::PracticeSession session;
    // The two checks differ only in the last round, 90 against 210 ticks, so that round alone
    // turns the answer.
    session.ticks = {100, 100, 100, 100, 100, 100, 200, 200, 200, 200, 90};
    EXPECT_FALSE(sandbox::fallingOff(session)) << "the last round was fast again";
    session.ticks.back() = 210;
    EXPECT_TRUE(sandbox::fallingOff(session));
    // Inputs survive their stored form: the ends and zero exactly, the rest within a step.
    std::vector<std::uint8_t> blob;
    const sandbox::AirInput input{1.0, -1.0, 0.3};
    sandbox::appendInput(blob, input);
    // Storing an input that is already quantised must change nothing more, or a played-back round
    // would drift from the recorded one.
    sandbox::appendInput(blob, sandbox::quantised(input));
    const auto decoded = sandbox::decodeInputs(blob);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].pitch, 1.0);
    EXPECT_EQ(decoded[0].yaw, -1.0);
    // quantised gives exactly the value that decoding the stored form gives, so the two have to
    // change together.
    EXPECT_EQ(decoded[0].roll, sandbox::quantised(input).roll);
    EXPECT_EQ(decoded[1].roll, decoded[0].roll);
    // In steps of 1/32767, 0.3 falls at 9830.1, between two steps, so it cannot come back exactly;
    // one step is the most it may be off.
    EXPECT_NEAR(decoded[0].roll, 0.3, 1.0 / 32767.0);
}

// The playback as freeplay sets it up, with the writer it pauses; it may go before the sandbox.
struct Playback {
    // Needs a path that can be opened, as the writer and the command both take `*history`.
    Playback(sandbox::Sandbox& box, const std::filesystem::path& path)
        : history(sandbox::HistoryDb::open(path, [](const std::string& line) { ADD_FAILURE() << line; })),
          writer(box, *history),
          command(box, *history, &writer) {}
    // The order of these members matters: they are built from the top and destroyed from the
    // bottom, so the history outlives the writer and the command that refer to it, and the writer
    // outlives the command that holds its address.
    std::unique_ptr<sandbox::HistoryDb> history;
    sandbox::HistoryWriter writer;
    sandbox::PlaybackCommand command;
};

TEST(History, ThePlaybackCommandGoesWithThePlayback) {
    const std::filesystem::path path = scratchFolder() / "h.sqlite";
    // The helper gets a way to build the holder and, for each command, the line it should print.
    // The history is new and empty, so round 3 cannot be found.
    testing_support::expectCommandsGoWithTheirHolder(
        {"PlaybackCommand",
         [&path](sandbox::Sandbox& box) { return std::make_shared<Playback>(box, path); },
         {{"sandbox_replay", {"sandbox_replay: usage: sandbox_replay ID, the number of a recorded round"}},
          {"sandbox_replay 3", {"sandbox_replay: no round 3 in " + path.string()}}},
         {}});
}

}  // namespace
