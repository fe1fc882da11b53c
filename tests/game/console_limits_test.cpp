// Limits that hold whatever a user types: the bounds of variables, what one line may run, what
// exec reads, the histories, integers at their extremes, and unloading within a line.
#include "freeplay_run.h"

#include "sandbox.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>

namespace {

using testing_support::Args;
using testing_support::runFreeplay;
using testing_support::scratchFolder;

Args configArg() { return Args("--config", scratchFolder() / "c.cfg"); }

// The sandbox in this process, with the real plugin loaded.
class Limits : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(box.loadPlugin(QUELMARA_PLUGIN_PATH)); }
    std::string value(const char* name) { return box.host().console().variable(name)->value; }
    const std::string& lastLine() { return box.host().console().lines().back(); }

    sandbox::Sandbox box{""};
};

TEST_F(Limits, BoundedVariablesTakeOnlyNumbersAndClampThemToTheirBounds) {
    struct Case {
        const char* text;
        const char* stored;  // nullptr: refused, the value stays
    };
    const Case cases[] = {
        {"20", "20"},     {"7.5", "7.5"},      {" 9", "9"},       {"3", "5"},        {"99", "25"},
        {"1e39", "25"},   {"-1e39", "5"},      {"1e400", "25"},   {"inf", "25"},     {"-Infinity", "5"},
        {"1e1", "10"},    {"4.99999999", "5"}, {"1e-50", "5"},    {"abc", nullptr},  {"\"\"", nullptr},
        {"nan", nullptr}, {"-nan", nullptr},   {"7abc", nullptr}, {"0x10", nullptr}, {"1e", nullptr},
    };
    const pluginsdk::ObjectId id = box.host().console().find("QLM_difficulty");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        box.runLine("QLM_difficulty 14");
        box.runLine(std::string("QLM_difficulty ") + c.text);
        if (c.stored) {
            EXPECT_EQ(value("QLM_difficulty"), c.stored);
        } else {
            EXPECT_EQ(value("QLM_difficulty"), "14");
            EXPECT_EQ(lastLine().find("QLM_difficulty \""), 0u) << lastLine();
            EXPECT_NE(lastLine().find("\" refused: it is no number; it stays \"14\""), std::string::npos) << lastLine();
        }
        const int read = box.host().console().intValue(id);
        EXPECT_TRUE(read >= 5 && read <= 25) << read;
    }
    // The round time limit too: "nan" is refused and the training keeps its limit.
    box.runLine("QLM_round_time_limit nan");
    EXPECT_EQ(value("QLM_round_time_limit"), "5");
}

// A refused value is shown whole: its control bytes (a NUL, an escape) written as \xNN, so the
// line is neither cut short nor able to drive the terminal.
TEST(RefusedValues, ShowTheirControlBytesEscaped) {
    const std::filesystem::path config = scratchFolder() / "c.cfg";
    const char bytes[] =
        "QLM_difficulty \"2\0"
        "1\"\nQLM_difficulty \"\x1b[2J\"\n";
    std::ofstream(config, std::ios::binary) << std::string(bytes, sizeof bytes - 1);
    const auto run = runFreeplay("", Args("--no-history", "--config", config));
    EXPECT_EQ(run.exitCode, 0) << run.all();
    EXPECT_TRUE(run.has("QLM_difficulty \"2\\x001\" refused: it is no number; it stays \"14\"")) << run.all();
    EXPECT_TRUE(run.has("QLM_difficulty \"\\x1b[2J\" refused: it is no number; it stays \"14\"")) << run.all();
}

TEST_F(Limits, OneLineRunsAtMostItsCommandsAndFramesWithAllItExecs) {
    const std::filesystem::path loop = scratchFolder() / "loop.txt";
    {
        std::ofstream out(loop);
        for (int i = 0; i < 10; ++i) out << "exec " << loop.string() << "\n";
    }
    struct Case {
        std::string line;
        std::uint64_t frames;
        std::string says;
    };
    const Case cases[] = {
        {"sandbox_frames 6; sandbox_frames 6; sandbox_frames 6", 10,
         "Line stopped: it ran 10 frames, the most one line may run with all it execs"},
        {"exec " + loop.string() + "; sandbox_frames 1", 0,
         "Line stopped: it ran 50 commands, the most one line may run with all it execs"},
        {"sandbox_frames 4; sandbox_frames 4", 8, ""},
    };
    box.setLineLimits({50, 10});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::uint64_t framesBefore = box.host().frameCount();
        const std::size_t linesBefore = box.host().console().lines().size();
        box.runLine(c.line);
        EXPECT_EQ(box.host().frameCount() - framesBefore, c.frames);
        int stops = 0;
        for (std::size_t i = linesBefore; i < box.host().console().lines().size(); ++i) {
            stops += box.host().console().lines()[i].rfind("Line stopped", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(stops, c.says.empty() ? 0 : 1);
        if (!c.says.empty()) {
            EXPECT_EQ(lastLine(), c.says);
        }
    }
}

TEST_F(Limits, TheHistoriesKeepOnlyTheirNewestLines) {
    for (int i = 0; i < 10000; ++i) box.runLine("QLM_difficulty " + std::to_string(5 + i % 20) + "; QLM_difficulty");
    EXPECT_EQ(box.host().executedLines().size(), host::Host::maxExecutedLines);
    EXPECT_EQ(box.host().executedLines().back().line, "QLM_difficulty 24; QLM_difficulty");
    EXPECT_EQ(box.host().console().lines().size(), host::Console::maxLogLines);
    EXPECT_EQ(lastLine(), "QLM_difficulty \"24\"");
    const std::string wide = "QLM_best_times " + std::string(60000, '1');
    for (int i = 0; i < 200; ++i) box.runLine(wide);
    std::size_t bytes = 0;
    for (const host::ExecutedLine& line : box.host().executedLines()) bytes += line.line.size();
    EXPECT_LE(bytes, host::Host::maxExecutedBytes);
}

TEST(FreeplayLimits, FilesThatAreNoRegularFileOrTooLargeAreNotReadAndNothingBlocks) {
    const std::filesystem::path folder = scratchFolder();
    const std::filesystem::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::filesystem::path large = folder / "large.txt";
    std::ofstream(large) << std::string(std::size_t{2} * 1024 * 1024, '#');
    const std::filesystem::path loop = folder / "loop.txt";
    {
        std::ofstream out(loop);
        for (int i = 0; i < 10; ++i) out << "exec " << loop.string() << "\n";
    }
    struct Case {
        std::string line;
        std::string says;
    };
    const Case cases[] = {
        {"exec /dev/zero", "exec: cannot read /dev/zero: it is not a regular file"},
        {"exec " + fifo.string(), "exec: cannot read " + fifo.string() + ": it is not a regular file"},
        {"exec " + folder.string(), "exec: cannot read " + folder.string() + ": it is not a regular file"},
        {"exec " + large.string(),
         "exec: cannot read " + large.string() + ": it holds 2097152 bytes, more than the 1048576 a file may hold"},
        {"exec " + loop.string(), "Line stopped: it ran 100000 commands, the most one line may run with all it execs"},
    };
    std::string script;
    for (const Case& c : cases) script += c.line + "\n";
    const auto run = testing_support::runShell(
        "printf '%s' " + testing_support::quoted(script) + " | " +
        Args("timeout", 60, testing_support::freeplayPath, "--headless", "--config", fifo).shellLine());
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_TRUE(run.has("Cannot read the configuration file " + fifo.string() + ": it is not a regular file"));
    for (const Case& c : cases) EXPECT_EQ(run.count(c.says), 1) << c.line << "\n" << run.all().substr(0, 2000);
}

TEST(FreeplayLimits, AHugeLineWithoutNewlineIsRefusedWithoutBeingHeld) {
    const auto run =
        testing_support::runShell("head -c 300000000 /dev/zero | tr '\\0' 7 | " +
                                  (Args(testing_support::freeplayPath, "--headless") + configArg()).shellLine());
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_TRUE(run.has("Console line of 300000000 bytes refused: a line may hold at most 65536 bytes")) << run.all();
    rusage children{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LT(children.ru_maxrss, 200 * 1024) << "kilobytes at the most, in freeplay or the shell's tools";
}

TEST(FreeplayLimits, IntegersAtTheirExtremesAndUnloadingWithinALine) {
    const auto run = runFreeplay(
        "sandbox_rotation -2147483648 2147483647 -2147483648\nsandbox_frames 1\nsandbox_state\n"
        "plugin unload Quelmara; plugin load " QUELMARA_PLUGIN_PATH
        "; QLM_enabled 1; quelmara; sandbox_frames 1\n"
        "sandbox_state\n",
        configArg());
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_EQ(run.starting("car.rotation ").front(), "car.rotation -2147483648 2147483647 -2147483648");
    EXPECT_EQ(run.count("QLM Plugin loaded!"), 2) << run.all();
    EXPECT_EQ(run.starting("drawables ").back(), "drawables 1");
    EXPECT_TRUE(run.has("car.location 0 2000 1000")) << "the training runs in the plugin loaded again";
}

}  // namespace
