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

using testing_support::fileText;
using testing_support::freeplayPath;
using testing_support::runCommand;
using testing_support::scratchFolder;

// A run of freeplay with its own empty XDG and home folders as well as its working folder, so
// whatever it would create shows up in `place`. Standard error is kept apart from the output.
struct IsolatedRun {
    int exitCode = -1;
    std::vector<std::string> output;
    std::string errors;
};

IsolatedRun runIsolated(const std::filesystem::path& place, const std::string& args, const std::string& input = "") {
    for (const char* folder : {"data", "config", "home"}) std::filesystem::create_directories(place / folder);
    const std::filesystem::path errors = place.parent_path() / (place.filename().string() + ".stderr");
    const std::filesystem::path stdinFile = place.parent_path() / (place.filename().string() + ".stdin");
    std::ofstream(stdinFile) << input;
    const std::string command = "(cd '" + place.string() + "' && env XDG_DATA_HOME='" + (place / "data").string() +
                                "' XDG_CONFIG_HOME='" + (place / "config").string() + "' HOME='" +
                                (place / "home").string() + "' " + freeplayPath + " " + args + " < '" +
                                stdinFile.string() + "' 2> '" + errors.string() + "')";
    const testing_support::FreeplayResult result = runCommand(command);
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
        std::string args;
        std::string error;
    };
    const std::vector<Case> cases = {
        // A value left out: the next option is not taken in its place.
        {"--history --history t.sqlite", "--history takes a path, not the option \"--history\""},
        {"--config --headless", "--config takes a path, not the option \"--headless\""},
        {"--plugin --no-history --headless", "--plugin takes a path, not the option \"--no-history\""},
        {"--headless --autopilot --rounds --no-history",
         "--rounds takes a whole number of 1 or more, not the option \"--no-history\""},
        {"--autopilot --rounds", "--rounds: 1 required N missing"},
        {"--headless --export-csv", "--export-csv: 1 required FILE missing"},
        // Empty paths.
        {"--export-csv ''", "--export-csv takes a path, not an empty one"},
        {"--report ''", "--report takes a path, not an empty one"},
        {"--headless --history ''", "--history takes a path, not an empty one"},
        {"--headless --history=", "--history: 1 required PATH missing"},
        {"--headless --config ''", "--config takes a path, not an empty one"},
        {"--script ''", "--script takes a path, not an empty one"},
        {"--frames 1 --screenshot ''", "--screenshot takes a path, not an empty one"},
        {"--headless --plugin ''", "--plugin takes a path, not an empty one"},
        // Each value is checked, not only the last one given.
        {"--headless --config '' --config x.cfg", "--config takes a path, not an empty one"},
        // Unknown words.
        {"--headless --fast", "The following argument was not expected: --fast"},
        {"--headless stray", "The following argument was not expected: stray"},
        {"-h", "The following argument was not expected: -h"},
        // Numbers that are none, or out of range.
        {"--autopilot --rounds 0", "--rounds takes a whole number of 1 or more, not \"0\""},
        {"--autopilot --rounds 12x", "--rounds takes a whole number of 1 or more, not \"12x\""},
        {"--autopilot --rounds 99999999999", "--rounds takes a whole number of 1 or more, not \"99999999999\""},
        {"--frames 1e3", "--frames takes a whole number of 1 or more, not \"1e3\""},
        {"--width -5", "--width takes a whole number of 1 or more, not \"-5\""},
        {"--height ' 7'", "--height takes a whole number of 1 or more, not \" 7\""},
        // Options that go only with, or only without, others.
        {"--headless --rounds 3", "--rounds needs --autopilot"},
        {"--screenshot shot.png", "--screenshot needs --frames"},
        {"--stats --no-history", "--stats goes without --no-history"},
        {"--export-csv out.csv --no-history", "--export-csv goes without --no-history"},
        {"--no-history --report out.png", "--report goes without --no-history"},
        {"--headless --autopilot --play-par 3", "--play-par needs --headless and goes without --autopilot"},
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
    const IsolatedRun run = runIsolated(scratchFolder() / "run", "--help");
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
    const IsolatedRun run = runIsolated(place,
                                        std::string("--headless --no-history --plugin=") + QUELMARA_PLUGIN_PATH +
                                            " --config=first.cfg --config second.cfg",
                                        "QLM_difficulty 20\nwriteconfig\n");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(place / "first.cfg"));
    EXPECT_NE(fileText(place / "second.cfg").find("QLM_difficulty \"20\""), std::string::npos)
        << fileText(place / "second.cfg");
}

}  // namespace
