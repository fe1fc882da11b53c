// A writeconfig cut short at any point leaves the old file or the new one, never a torn one.
#include "freeplay_run.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using testing_support::Args;
using testing_support::scratchFolder;

// The file as written by one complete writeconfig with this difficulty: the sandbox's own
// variables as `sandboxLines` holds them, then the plugin's.
bool isCompleteConfig(const std::string& whole, const std::string& sandboxLines, int& difficulty) {
    if (whole.rfind(sandboxLines, 0) != 0) return false;
    const std::string text = whole.substr(sandboxLines.size());
    if (std::sscanf(text.c_str(),
                    "QLM_training_mode \"Default Pack\"\nQLM_difficulty \"%d\"\n"
                    "QLM_best_times \"1080,1080,1080,1080,1080,1080,1080,1080,1080,1080\"\n",
                    &difficulty) != 1) {
        return false;
    }
    const std::string expected =
        "QLM_training_mode \"Default Pack\"\nQLM_difficulty \"" + std::to_string(difficulty) +
        "\"\nQLM_best_times \"1080,1080,1080,1080,1080,1080,1080,1080,1080,1080\"\nQLM_round_time_limit \"5\"\n";
    return text == expected;
}

TEST(InterruptedWrite, KillingTheSandboxMidWriteLeavesTheOldOrTheNewFile) {
    const std::filesystem::path folder = scratchFolder();
    const std::filesystem::path config = folder / "freeplay.cfg";
    const std::filesystem::path script = folder / "script.txt";
    {
        std::ofstream out(script);
        for (int i = 0; i < 4000; ++i) out << "QLM_difficulty " << (5 + i % 21) << "\nwriteconfig\n";
    }
    ASSERT_EQ(testing_support::runFreeplay("writeconfig\n", Args("--config", config)).exitCode, 0);
    // The window's settings come first, the same in every write.
    const std::string first = testing_support::fileText(config);
    const std::string sandboxLines = first.substr(0, first.find("QLM_"));
    ASSERT_NE(sandboxLines.find("sandbox_camera \"car\"\n"), std::string::npos) << first;

    std::mt19937 draws(42);
    std::uniform_int_distribution<int> delayMs(20, 400);
    std::set<int> seen;
    for (int attempt = 0; attempt < 25; ++attempt) {
        const std::string before = testing_support::fileText(config);
        int difficulty = 0;
        ASSERT_TRUE(isCompleteConfig(before, sandboxLines, difficulty)) << before;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, script.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::string configText = config.string();
        char* argv[] = {const_cast<char*>(testing_support::freeplayPath), const_cast<char*>("--headless"),
                        const_cast<char*>("--config"), configText.data(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, testing_support::freeplayPath, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The kill lands among the writes however slowly the sandbox starts (a sanitizer build
        // on a busy machine): the delay counts from its first write.
        const auto startDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (testing_support::fileText(config) == before && std::chrono::steady_clock::now() < startDeadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(draws)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const std::string after = testing_support::fileText(config);
        ASSERT_TRUE(isCompleteConfig(after, sandboxLines, difficulty)) << "attempt " << attempt << ":\n" << after;
        seen.insert(difficulty);
    }
    EXPECT_GT(seen.size(), 1u) << "the writes were really interrupted at different points";
}

TEST(InterruptedWrite, AMegabyteLineOnStandardInputIsRefused) {
    const auto run = testing_support::runFreeplay(
        "QLM_difficulty " + std::string(std::size_t{1024} * 1024, '9') + "\nQLM_difficulty\n",
        Args("--config", scratchFolder() / "c.cfg"));
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.has("Console line of 1048591 bytes refused: a line may hold at most 65536 bytes"))
        << run.lines.size();
    EXPECT_TRUE(run.has("QLM_difficulty \"14\""));
}

}  // namespace
