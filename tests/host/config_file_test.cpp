// The configuration file under hostile use: files that are not ours, links, modes, planted
// names, two writers at once, values kept across an unload, and the save at exit.
#include "freeplay_run.h"
#include "other_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

using testing_support::Args;
using testing_support::HeldLock;
using testing_support::runFreeplay;
using testing_support::scratchFolder;

Args configArg(const std::filesystem::path& path) { return Args("--config", path); }

// freeplay with a time limit, so that a hang fails the test instead of stalling it.
testing_support::FreeplayResult runFreeplayWithin(const std::string& script, const Args& args) {
    const std::filesystem::path input =
        std::filesystem::temp_directory_path() / ("quelmara-in-" + std::to_string(::getpid()));
    std::ofstream(input) << script;
    auto result = testing_support::run(
        {.command = Args("timeout", 60, testing_support::freeplayPath, "--headless") + args, .input = input});
    std::filesystem::remove(input);
    return result;
}

TEST(ConfigFile, ThingsThatAreNoWritableRegularFileAreRefusedAndLeftAsTheyWere) {
    struct Case {
        const char* name;
        bool (*make)(const std::filesystem::path&);
        const char* reason;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
         "it is not a regular file"},
        {"a directory", [](const std::filesystem::path& p) { return std::filesystem::create_directory(p); },
         "it is not a regular file"},
        // A null device of our own (root only); the system's is never touched.
        {"a device",
         [](const std::filesystem::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         "it is not a regular file"},
        {"a read-only file",
         [](const std::filesystem::path& p) {
             std::ofstream(p) << "QLM_difficulty \"7\"\n";
             return ::chmod(p.c_str(), 0444) == 0;
         },
         "it is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path config = scratchFolder() / "c.cfg";
        if (!c.make(config)) {
            EXPECT_STREQ(c.name, "a device") << "only the device needs rights the test may lack";
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::lstat(config.c_str(), &before), 0);
        const std::string text = std::filesystem::is_regular_file(config) ? testing_support::fileText(config) : "";
        const auto run = runFreeplayWithin("QLM_difficulty 20\nwriteconfig\n", configArg(config));
        EXPECT_EQ(run.exitCode, 1) << "the save at exit failed too\n" << run.all();
        EXPECT_TRUE(run.has("writeconfig: " + config.string() + " not written: " + c.reason)) << run.all();
        struct stat after {};
        ASSERT_EQ(::lstat(config.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(testing_support::fileText(config), text);
        }
        std::filesystem::permissions(config, std::filesystem::perms::owner_all);
    }
}

TEST(ConfigFile, ALinkedConfigIsWrittenThroughToItsFileWithItsModeAndAPlantedNameIsLeftAlone) {
    const std::filesystem::path folder = scratchFolder();
    const std::filesystem::path real = folder / "real.cfg";
    const std::filesystem::path link = folder / "c.cfg";
    const std::filesystem::path victim = folder / "victim.txt";
    std::ofstream(real) << "QLM_difficulty \"7\"\n";
    ::chmod(real.c_str(), 0600);
    std::filesystem::create_symlink(real, link);
    std::ofstream(victim) << "not yours\n";
    // Names a careless writer would use for its temporary file, planted as links to the victim.
    for (const char* planted : {"c.cfg.new", "real.cfg.new"}) std::filesystem::create_symlink(victim, folder / planted);

    const auto run = runFreeplay("QLM_difficulty 20\nwriteconfig\n", configArg(link));
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(testing_support::fileText(real).find("QLM_difficulty \"20\"\n"), std::string::npos)
        << testing_support::fileText(real);
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(testing_support::fileText(victim), "not yours\n");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 5u) << "no temporary file is left behind";
}

TEST(ConfigFile, TwoProgramsWritingOneFileLoseNoLineAndNeverShowATornFile) {
    const std::filesystem::path folder = scratchFolder();
    const std::filesystem::path config = folder / "c.cfg";
    std::ofstream(config) << "QLM_other_plugin \"kept\"\n";
    std::string script;
    for (int i = 0; i < 200; ++i) script += "QLM_difficulty " + std::to_string(5 + i % 21) + "\nwriteconfig\n";
    std::ofstream(folder / "script.txt") << script;

    // Whole: the first text, or a text a whole writeconfig made.
    auto whole = [](const std::string& text) {
        const std::string kept = "QLM_other_plugin \"kept\"\n";
        const std::string last = "QLM_round_time_limit \"5\"\n";
        return text == kept || (text.rfind(kept, 0) == 0 && text.size() > last.size() &&
                                text.compare(text.size() - last.size(), last.size(), last) == 0);
    };
    std::atomic<bool> writing = true;
    int tornReads = 0;
    std::thread reader([&] {
        while (writing) tornReads += whole(testing_support::fileText(config)) ? 0 : 1;
    });
    const std::string command = (Args(testing_support::freeplayPath, "--headless") + configArg(config)).shellLine() +
                                " < " + testing_support::quoted(folder / "script.txt") +
                                " 2>&1 | grep -c 'not written'";
    testing_support::FreeplayResult results[2];
    std::thread second([&] { results[1] = testing_support::runShell(command); });
    results[0] = testing_support::runShell(command);
    second.join();
    writing = false;
    reader.join();

    for (const auto& result : results) EXPECT_EQ(result.all(), "0\n") << "failed writes";
    EXPECT_EQ(tornReads, 0);
    EXPECT_EQ(testing_support::fileText(config).find("QLM_other_plugin \"kept\"\n"), 0u)
        << testing_support::fileText(config);
}

// The first round, played slowly (two seconds), then the canvas: with the saved limit of one
// second it is a replay.
constexpr char slowFirstRound[] =
    "QLM_enabled 1\nquelmara\nsandbox_frames 239\nsandbox_rotation 5072 -16384 -1\nsandbox_frames 2\nsandbox_canvas\n";

TEST(ConfigFile, SavedValuesHoldAfterAnUnloadAndLoadAsAtAFreshStart) {
    struct Case {
        const char* name;
        std::string before;
    };
    const Case cases[] = {
        {"a fresh start", ""},
        {"after an unload and load", "plugin unload Quelmara\nplugin load " QUELMARA_PLUGIN_PATH "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path config = scratchFolder() / "c.cfg";
        const std::string saved = "QLM_difficulty \"21\"\nQLM_round_time_limit \"1\"\nQLM_best_times \"5,6,7\"\n";
        std::ofstream(config) << saved;
        const auto run = runFreeplay(c.before + slowFirstRound + "writeconfig\nQLM_difficulty\n", configArg(config));
        ASSERT_EQ(run.exitCode, 0) << run.all();
        EXPECT_TRUE(run.has("DrawString \"Replaying round, your time was 2.00s\" 3 3 0 0")) << run.all();
        EXPECT_TRUE(run.has("DrawString \"--Orientation 1: 0.04\" 1 1 0 0")) << "the saved best times";
        EXPECT_TRUE(run.has("QLM_difficulty \"21\""));
        const std::string written = testing_support::fileText(config);
        for (const char* line :
             {"QLM_difficulty \"21\"\n", "QLM_round_time_limit \"1\"\n", "QLM_best_times \"5,6,7\"\n"}) {
            EXPECT_NE(written.find(line), std::string::npos) << line << written;
        }
    }
}

TEST(ConfigFile, AChangedSettingIsSavedOnceAtACleanExitAndAnUnchangedOneWritesNothing) {
    struct Case {
        const char* script;
        const char* expected;  // the file afterwards; empty: there is none
    };
    const Case cases[] = {
        {"QLM_difficulty 22\n",
         "QLM_training_mode \"Default Pack\"\nQLM_difficulty \"22\"\n"
         "QLM_best_times \"1080,1080,1080,1080,1080,1080,1080,1080,1080,1080\"\nQLM_round_time_limit \"5\"\n"},
        {"QLM_difficulty 22\nplugin unload Quelmara\n", "QLM_difficulty \"22\"\n"},
        {"QLM_difficulty 22\nQLM_difficulty 14\nQLM_enabled 1\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::filesystem::path config = scratchFolder() / "c.cfg";
        const auto run = runFreeplay(c.script, configArg(config));
        ASSERT_EQ(run.exitCode, 0) << run.all();
        EXPECT_EQ(std::filesystem::exists(config), *c.expected != '\0');
        // The sandbox's own saved settings stand beside the plugin's; only the plugin's are asked of here.
        std::string plugin;
        std::istringstream written(testing_support::fileText(config));
        for (std::string line; std::getline(written, line);) {
            if (line.rfind("sandbox_", 0) != 0) plugin += line + "\n";
        }
        EXPECT_EQ(plugin, c.expected);
    }
}

TEST(ConfigFile, AFolderLockAnotherProgramHoldsHoldsUpNoSaveAndTheSettingWaitsForTheNext) {
    const std::filesystem::path folder = scratchFolder();
    const std::filesystem::path config = folder / "c.cfg";
    const std::string before = "QLM_other_plugin \"kept\"\n";
    std::ofstream(config) << before;
    const std::string lockedOut = config.string() + ": another program holds its folder locked";

    // Held until the save has failed, then let go: the save after it writes the setting. A save
    // that waited for the lock would never print its line.
    {
        HeldLock lock(folder, HeldLock::Kind::Flock, HeldLock::User::Same);
        ASSERT_EQ(lock.error(), 0);
        testing_support::FeedingFreeplay program(configArg(config), folder / "out.txt");
        program.send("QLM_difficulty 20\nwriteconfig\n");
        const bool failed = program.printed("writeconfig: ");
        EXPECT_EQ(testing_support::fileText(config), before);
        lock.release();
        const auto run = program.end();
        ASSERT_TRUE(failed) << run.all();
        EXPECT_EQ(run.exitCode, 0) << run.all();
        EXPECT_EQ(run.starting("writeconfig: "), std::vector<std::string>{"writeconfig: " + config.string() +
                                                                          " not written: another program holds its "
                                                                          "folder locked"});
        const std::string saved = testing_support::fileText(config);
        EXPECT_EQ(saved.find(before), 0u) << saved;
        EXPECT_NE(saved.find("QLM_difficulty \"20\"\n"), std::string::npos) << saved;
    }

    // Held past the exit: the exit says that the changed settings were not saved, and why.
    std::ofstream(config) << before;
    HeldLock lock(folder, HeldLock::Kind::Flock, HeldLock::User::Same);
    ASSERT_EQ(lock.error(), 0);
    const auto run = runFreeplayWithin("QLM_difficulty 20\n", configArg(config));
    EXPECT_EQ(run.exitCode, 1) << run.all();
    EXPECT_EQ(run.starting("Settings: "), std::vector<std::string>{"Settings: not saved in " + lockedOut}) << run.all();
    EXPECT_EQ(testing_support::fileText(config), before);
}

}  // namespace
