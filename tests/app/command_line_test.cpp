// freeplay's command line, run as a user types it: bad lines are refused with one line before
// anything is touched, --help is what the command line's page (docs/command-line.md) shows, and
// the value forms CLI users expect work.
#include "freeplay_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::Args;
using testing_support::fileText;
using testing_support::freeplayPath;
using testing_support::scratchFolder;

// A run of freeplay with its own empty XDG and home folders as well as its working folder, so
// whatever it would create shows up in `place`. Standard error is kept apart from the output.
struct IsolatedRun {
    int exitCode = -1;
    std::vector<std::string> output;
    std::string errors;
};

IsolatedRun runIsolated(const std::filesystem::path& place, const Args& args, const std::string& input = "") {
    for (const char* folder : {"data", "config", "home"}) std::filesystem::create_directories(place / folder);
    const std::filesystem::path errors = place.parent_path() / (place.filename().string() + ".stderr");
    const std::filesystem::path stdinFile = place.parent_path() / (place.filename().string() + ".stdin");
    std::ofstream(stdinFile) << input;
    const testing_support::FreeplayResult result = testing_support::run(
        {.command = Args(freeplayPath) + args,
         .folder = place,
         .input = stdinFile,
         .errors = errors,
         .environment = {"XDG_DATA_HOME=" + (place / "data").string(), "XDG_CONFIG_HOME=" + (place / "config").string(),
                         "HOME=" + (place / "home").string()}});
    return {result.exitCode, result.lines, fileText(errors)};
}

// Every file below the folder (folders themselves do not count).
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) files.push_back(entry.path().string());
    }
    return files;
}

TEST(CommandLine, BadLinesAreRefusedWithOneLineAndTouchNothing) {
    struct Case {
        Args args;
        std::string error;
    };
    const std::vector<Case> cases = {
        // A value left out: the next option is not taken in its place.
        {Args("--history", "--history", "t.sqlite"), "--history takes a path, not the option \"--history\""},
        {Args("--config", "--headless"), "--config takes a path, not the option \"--headless\""},
        {Args("--plugin", "--no-history", "--headless"), "--plugin takes a path, not the option \"--no-history\""},
        {Args("--headless", "--autopilot", "--rounds", "--no-history"),
         "--rounds takes a whole number of 1 or more, not the option \"--no-history\""},
        {Args("--autopilot", "--rounds"), "--rounds: 1 required N missing"},
        {Args("--headless", "--export-csv"), "--export-csv: 1 required FILE missing"},
        // Empty paths.
        {Args("--export-csv", ""), "--export-csv takes a path, not an empty one"},
        {Args("--report", ""), "--report takes a path, not an empty one"},
        {Args("--headless", "--history", ""), "--history takes a path, not an empty one"},
        {Args("--headless", "--history="), "--history: 1 required PATH missing"},
        {Args("--headless", "--config", ""), "--config takes a path, not an empty one"},
        {Args("--script", ""), "--script takes a path, not an empty one"},
        {Args("--frames", "1", "--screenshot", ""), "--screenshot takes a path, not an empty one"},
        {Args("--headless", "--plugin", ""), "--plugin takes a path, not an empty one"},
        // Each value is checked, not only the last one given.
        {Args("--headless", "--config", "", "--config", "x.cfg"), "--config takes a path, not an empty one"},
        // Unknown words.
        {Args("--headless", "--fast"), "The following argument was not expected: --fast"},
        {Args("--headless", "stray"), "The following argument was not expected: stray"},
        {Args("-h"), "The following argument was not expected: -h"},
        // Numbers that are none, or out of range.
        {Args("--autopilot", "--rounds", "0"), "--rounds takes a whole number of 1 or more, not \"0\""},
        {Args("--autopilot", "--rounds", "12x"), "--rounds takes a whole number of 1 or more, not \"12x\""},
        {Args("--autopilot", "--rounds", "99999999999"),
         "--rounds takes a whole number of 1 or more, not \"99999999999\""},
        {Args("--frames", "1e3"), "--frames takes a whole number of 1 or more, not \"1e3\""},
        {Args("--width", "-5"), "--width takes a whole number of 1 or more, not \"-5\""},
        {Args("--height", " 7"), "--height takes a whole number of 1 or more, not \" 7\""},
        // Options that go only with, or only without, others.
        {Args("--headless", "--rounds", "3"), "--rounds needs --autopilot"},
        {Args("--screenshot", "shot.png"), "--screenshot needs --frames"},
        {Args("--stats", "--no-history"), "--stats goes without --no-history"},
        {Args("--export-csv", "out.csv", "--no-history"), "--export-csv goes without --no-history"},
        {Args("--no-history", "--report", "out.png"), "--report goes without --no-history"},
        {Args("--headless", "--autopilot", "--play-par", "3"),
         "--play-par needs --headless and goes without --autopilot"},
    };
    const std::filesystem::path scratch = scratchFolder();
    int index = 0;
    for (const Case& c : cases) {
        const std::filesystem::path place = scratch / std::to_string(++index);
        const IsolatedRun run = runIsolated(place, c.args, "QLM_enabled 1\nwriteconfig\n");
        EXPECT_EQ(run.exitCode, 2) << c.args;
        EXPECT_EQ(run.errors, "freeplay: " + c.error + "\n") << c.args;
        EXPECT_TRUE(run.output.empty()) << c.args;
        EXPECT_TRUE(filesIn(place).empty()) << c.args << ": " << filesIn(place).front();
    }
}

// The command line's page shows the options as the first fenced block after its "Options"
// heading; it must be exactly what --help prints.
std::string pageUsageBlock() {
    std::istringstream page(fileText(QUELMARA_COMMAND_LINE_PAGE_PATH));
    std::string line;
    while (std::getline(page, line) && line != "## Options") {
    }
    while (std::getline(page, line) && !line.starts_with("```")) {
    }
    std::string block;
    while (std::getline(page, line) && line != "```") block += line + "\n";
    return block;
}

TEST(CommandLine, HelpIsTheUsageBlockOfTheCommandLinePage) {
    const IsolatedRun run = runIsolated(scratchFolder() / "run", Args("--help"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors, "");
    std::string help;
    for (const std::string& line : run.output) help += line + "\n";
    const std::string block = pageUsageBlock();
    ASSERT_FALSE(block.empty()) << "no fenced block after the command line page's heading of the options";
    EXPECT_EQ(help, block);
}

// The last of a repeated value counts, and NAME=VALUE is NAME VALUE.
TEST(CommandLine, LastValueCountsInEitherSpelling) {
    const std::filesystem::path place = scratchFolder() / "run";
    const IsolatedRun run =
        runIsolated(place,
                    Args("--headless", "--no-history", std::string("--plugin=") + QUELMARA_PLUGIN_PATH,
                         "--config=first.cfg", "--config", "second.cfg"),
                    "QLM_difficulty 20\nwriteconfig\n");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(place / "first.cfg"));
    EXPECT_NE(fileText(place / "second.cfg").find("QLM_difficulty \"20\""), std::string::npos)
        << fileText(place / "second.cfg");
}

}  // namespace
