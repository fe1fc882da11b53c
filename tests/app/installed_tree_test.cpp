// freeplay as `cmake --install` lays it out (P/bin, P/lib/quelmara, P/share): the program finds
// its plugin from any folder it is started in, through PATH and through a link; and the lookup of
// the plugin beside the program or in the installed tree's library folder.
#include "freeplay_run.h"
#include "program_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testing_support::Args;
using testing_support::fileText;
using testing_support::runCommand;
using testing_support::scratchFolder;

constexpr char pluginFile[] = "Quelmara.so";

void touch(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

TEST(PluginLookup, BesideTheProgramFirstThenTheInstalledLibraryFolder) {
    struct Case {
        const char* what;
        std::vector<std::string> present;  // below the scratch folder
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a build folder", {"bin/Quelmara.so"}, "bin/Quelmara.so"},
        {"an installed tree", {"lib/quelmara/Quelmara.so"}, "lib/quelmara/Quelmara.so"},
        {"both: the one beside wins", {"bin/Quelmara.so", "lib/quelmara/Quelmara.so"}, "bin/Quelmara.so"},
        {"neither: the one beside is named", {}, "bin/Quelmara.so"},
        {"another library's folder does not count", {"lib/Quelmara.so", "lib/other/Quelmara.so"}, "bin/Quelmara.so"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path root = scratchFolder();
        std::filesystem::create_directories(root / "bin");
        for (const std::string& file : c.present) touch(root / file);
        EXPECT_EQ(sandbox::libraryBesideProgram(root / "bin", pluginFile), root / c.expected) << c.what;
    }
}

TEST(PluginLookup, TheRunningProgramIsFoundWhateverItWasStartedAs) {
    // A name that is no path to it, as a program started through PATH gets in argv[0].
    const std::filesystem::path self = sandbox::runningProgramFile("quelmara_app_tests");
    EXPECT_TRUE(self.is_absolute()) << self;
    EXPECT_EQ(self.filename(), "quelmara_app_tests");
    EXPECT_TRUE(std::filesystem::equivalent(self, "/proc/self/exe")) << self;
}

// The build installed into a fresh prefix.
class InstalledTree : public testing::Test {
protected:
    void SetUp() override {
        root_ = scratchFolder();
        prefix_ = root_ / "prefix";
        const testing_support::FreeplayResult installed =
            runCommand(Args(QUELMARA_CMAKE_COMMAND, "--install", QUELMARA_BUILD_DIR, "--prefix", prefix_));
        ASSERT_EQ(installed.exitCode, 0) << installed.all();
        for (const char* folder : {"home", "elsewhere"}) std::filesystem::create_directories(root_ / folder);
    }

    // Runs a command in the empty folder "elsewhere", with a home of its own and only the prefix's
    // bin and the system's on PATH (and the sanitizers' options, where they are set).
    testing_support::FreeplayResult runElsewhere(const Args& command) const {
        testing_support::Program program{.command = command,
                                         .folder = root_ / "elsewhere",
                                         .input = "/dev/null",
                                         .environment = {"HOME=" + (root_ / "home").string(),
                                                         "PATH=" + (prefix_ / "bin").string() + ":/usr/bin:/bin"},
                                         .onlyGivenEnvironment = true};
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) program.environment.push_back(std::string(name) + "=" + value);
        }
        return testing_support::run(program);
    }

    std::filesystem::path root_;
    std::filesystem::path prefix_;
};

TEST_F(InstalledTree, HoldsTheProgramItsPluginThePlayersPageAndADesktopEntry) {
    for (const char* file :
         {"bin/freeplay", "lib/quelmara/Quelmara.so", "share/doc/quelmara-freeplay/README.md",
          "share/applications/quelmara-freeplay.desktop", "share/icons/hicolor/scalable/apps/quelmara-freeplay.svg"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix_ / file)) << file;
    }
    EXPECT_FALSE(std::filesystem::exists(prefix_ / "bin" / pluginFile)) << "the plugin belongs in lib/quelmara";
    // The package's doc is the players' page as it is, alone: the developers' README stays out.
    const std::filesystem::path doc = prefix_ / "share/doc/quelmara-freeplay";
    EXPECT_EQ(fileText(doc / "README.md"), fileText(QUELMARA_PLAYERS_PAGE_PATH));
    std::vector<std::string> docFiles;
    for (const auto& entry : std::filesystem::directory_iterator(doc))
        docFiles.push_back(entry.path().filename().string());
    EXPECT_EQ(docFiles, std::vector<std::string>{"README.md"});
    // The entry starts the window (freeplay without --headless), and names the icon installed.
    const std::string entry = fileText(prefix_ / "share/applications/quelmara-freeplay.desktop");
    EXPECT_NE(entry.find("\nExec=freeplay\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=quelmara-freeplay\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nTerminal=false\n"), std::string::npos) << entry;
    EXPECT_NE(fileText(prefix_ / "share/icons/hicolor/scalable/apps/quelmara-freeplay.svg").find("<svg"),
              std::string::npos);
}

TEST_F(InstalledTree, RunsFromAnyFolderThroughPathAndThroughALink) {
    std::filesystem::create_directories(root_ / "links");
    std::filesystem::create_symlink(prefix_ / "bin" / "freeplay", root_ / "links" / "freeplay");
    const std::string link = (root_ / "links" / "freeplay").string();
    for (const std::string& program : {std::string("freeplay"), (prefix_ / "bin" / "freeplay").string(), link}) {
        const testing_support::FreeplayResult run =
            runElsewhere(Args(program, "--headless", "--autopilot", "--rounds", 1, "--no-history"));
        EXPECT_EQ(run.exitCode, 0) << program << "\n" << run.all();
        EXPECT_EQ(run.starting("Round 1: pack round 1, ").size(), 1U) << program << "\n" << run.all();
    }
    // Nothing was left in the folder it ran in.
    EXPECT_TRUE(std::filesystem::is_empty(root_ / "elsewhere"));
}

TEST_F(InstalledTree, KeepsThePlayersFilesInTheHomesFolders) {
    const testing_support::FreeplayResult played =
        runElsewhere(Args("freeplay", "--headless", "--autopilot", "--rounds", 2));
    ASSERT_EQ(played.exitCode, 0) << played.all();
    EXPECT_TRUE(std::filesystem::is_regular_file(root_ / "home/.local/share/quelmara/history.sqlite"));
    EXPECT_TRUE(std::filesystem::is_regular_file(root_ / "home/.config/quelmara/freeplay.cfg"));
    const testing_support::FreeplayResult stats = runElsewhere(Args("freeplay", "--stats"));
    ASSERT_EQ(stats.exitCode, 0) << stats.all();
    EXPECT_EQ(stats.starting("pack round 1: 1 attempts, ").size(), 1U) << stats.all();
    EXPECT_EQ(stats.starting("pack round 2: 1 attempts, ").size(), 1U) << stats.all();
}

}  // namespace
