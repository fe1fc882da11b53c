// A headless run stopped from outside (SIGTERM, SIGINT) ends as a closed window does: every round
// it printed is in the history, and the settings are saved.
#include "freeplay_run.h"
#include "stored_rounds.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using testing_support::fileText;
using testing_support::scratchFolder;

using testing_support::storedRounds;

TEST(StopRequests, AHeadlessRunStoppedFromOutsideKeepsEveryRoundItPrinted) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const std::filesystem::path folder = scratchFolder() / std::to_string(signal);
        std::filesystem::create_directories(folder);
        const std::string history = (folder / "h.sqlite").string(), config = (folder / "c.cfg").string();
        std::vector<std::string> words = {testing_support::freeplayPath,
                                          "--headless",
                                          "--autopilot",
                                          "--rounds",
                                          "100000000",
                                          "--history",
                                          history,
                                          "--config",
                                          config};
        std::vector<char*> argv;
        argv.reserve(words.size() + 1);
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);

        // Stopped once it has printed a few rounds; everything it prints is read to its end.
        std::string printed;
        bool signalled = false;
        char buffer[4096];
        for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
            printed.append(buffer, static_cast<std::size_t>(got));
            std::size_t rounds = 0;
            for (std::size_t at = printed.find("\nRound "); at != std::string::npos;
                 at = printed.find("\nRound ", at + 1))
                ++rounds;
            if (!signalled && rounds >= 5) signalled = kill(pid, signal) == 0;
        }
        close(out[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(signalled) << printed;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << printed;
        EXPECT_EQ(WEXITSTATUS(status), 0) << printed;
        std::int64_t rounds = 0;
        for (std::size_t at = printed.find("\nRound "); at != std::string::npos; at = printed.find("\nRound ", at + 1))
            ++rounds;
        EXPECT_EQ(storedRounds(history), rounds) << printed;
        EXPECT_NE(fileText(config).find("QLM_best_times \""), std::string::npos)
            << "the settings, the best times among them, are saved";
    }
}

}  // namespace
