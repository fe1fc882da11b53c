// The player's files are theirs alone: the folders freeplay makes and its own folders are 0700,
// the history, its companions and the settings 0600, whatever the umask (022 here), also where an
// older freeplay made them open to all; another user can neither open them nor lock them.
#include "freeplay_run.h"
#include "other_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing_support::HeldLock;
namespace fs = std::filesystem;

// A folder under /tmp that other users may pass through (the tests' own temporary folder may be
// the tester's alone), removed as it goes.
struct PassableFolder {
    PassableFolder() {
        std::string name = "/tmp/quelmara-private-XXXXXX";
        if (::mkdtemp(name.data()) != nullptr && ::chmod(name.c_str(), 0711) == 0) path = name;
    }
    ~PassableFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    PassableFolder(const PassableFolder&) = delete;
    PassableFolder& operator=(const PassableFolder&) = delete;
    fs::path path;
};

struct Install {
    const char* name;
    std::function<void(const fs::path& root)> before;  // what is there before the run
    const char* history;                               // --history, under the root; null: the default
    std::vector<std::pair<const char*, unsigned>> modes;
};

const std::vector<std::pair<const char*, unsigned>> defaultModes = {
    {"data", 0755},
    {"data/quelmara", 0700},
    {"data/quelmara/history.sqlite", 0600},
    {"data/quelmara/history.sqlite-wal", 0600},
    {"data/quelmara/history.sqlite-shm", 0600},
    {"config", 0755},
    {"config/quelmara", 0700},
    {"config/quelmara/freeplay.cfg", 0600},
};

void makeBases(const fs::path& root) {
    for (const char* base : {"data", "config"}) {
        fs::create_directories(root / base);
        ::chmod((root / base).c_str(), 0755);
    }
}

// Prepares the install under the root, with the XDG folders there and the umask 022, plays a
// round with a setting saved, and while freeplay still runs (its -wal and -shm there) calls `look`.
void playAndLook(const Install& install, const fs::path& root, const std::function<void()>& look) {
    const mode_t umask = ::umask(022);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    install.before(root);
    testing_support::Args args;
    if (install.history) args = testing_support::Args("--history", root / install.history);
    {
        testing_support::FeedingFreeplay program(args, root / "out.txt");
        program.send(
            "QLM_enabled 1\nquelmara\nsandbox_autopilot 1\nsandbox_frames 600\nQLM_difficulty 20\nwriteconfig\n"
            "QLM_difficulty\n");
        const bool played = program.printed("QLM_difficulty ");
        if (played) look();
        const auto run = program.end();
        EXPECT_TRUE(played) << install.name << "\n" << run.all();
        EXPECT_EQ(run.exitCode, 0) << install.name << "\n" << run.all();
    }
    ::setenv("XDG_DATA_HOME", (fs::temp_directory_path() / "quelmara-tests" / "data").c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::umask(umask);
}

const std::vector<Install>& installs() {
    static const std::vector<Install> all = {
        {"a new install", makeBases, nullptr, defaultModes},
        {"no XDG folders yet",
         [](const fs::path&) {},
         nullptr,
         {{"data", 0700}, {"data/quelmara", 0700}, {"config", 0700}, {"config/quelmara", 0700}}},
        {"an install an older freeplay made open to all",
         [](const fs::path& root) {
             makeBases(root);
             for (const char* folder : {"data/quelmara", "config/quelmara"}) fs::create_directories(root / folder);
             std::ofstream(root / "config/quelmara/freeplay.cfg") << "QLM_difficulty \"7\"\n";
             const testing_support::FreeplayResult first = testing_support::runFreeplay("", {});
             EXPECT_EQ(first.exitCode, 0) << first.all();
             for (const char* folder : {"data/quelmara", "config/quelmara"}) ::chmod((root / folder).c_str(), 0755);
             for (const char* file : {"data/quelmara/history.sqlite", "config/quelmara/freeplay.cfg"}) {
                 ::chmod((root / file).c_str(), 0644);
             }
         },
         nullptr, defaultModes},
        {"--history in a folder of the player's own, and in new folders",
         [](const fs::path& root) {
             makeBases(root);
             fs::create_directories(root / "mine");
             ::chmod((root / "mine").c_str(), 0755);
         },
         "mine/h.sqlite",
         {{"mine", 0755}, {"mine/h.sqlite", 0600}, {"mine/h.sqlite-wal", 0600}, {"mine/h.sqlite-shm", 0600}}},
    };
    return all;
}

TEST(PrivateFiles, ThePlayersFoldersAndFilesAreTheirsAlone) {
    const fs::path out = testing_support::scratchFolder();
    int number = 0;
    for (const Install& install : installs()) {
        const fs::path root = out / std::to_string(++number);
        fs::create_directories(root);
        playAndLook(install, root, [&] {
            for (const auto& [path, mode] : install.modes) {
                struct stat info {};
                ASSERT_EQ(::stat((root / path).c_str(), &info), 0) << install.name << ": " << path;
                EXPECT_EQ(info.st_mode & 07777, mode)
                    << install.name << ": " << path << " is 0" << std::oct << (info.st_mode & 07777);
            }
        });
    }
}

TEST(PrivateFiles, AnotherUserCanNeitherOpenNorLockThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "becoming another user (nobody) takes a test run as root";
    const PassableFolder passable;
    ASSERT_FALSE(passable.path.empty());
    int number = 0;
    for (const Install& install : installs()) {
        const fs::path root = passable.path / std::to_string(++number);
        fs::create_directories(root);
        ::chmod(root.c_str(), 0755);
        playAndLook(install, root, [&] {
            for (const auto& [path, mode] : install.modes) {
                const bool folder = fs::is_directory(root / path);
                const HeldLock lock(root / path, folder ? HeldLock::Kind::Flock : HeldLock::Kind::ReadLock,
                                    HeldLock::User::Nobody);
                // A folder open to all is one the player named (or the XDG folder): nobody may
                // pass it, as the check's own proof that it can reach the others.
                EXPECT_EQ(lock.error(), (mode & 077) != 0 ? 0 : EACCES) << install.name << ": " << path;
            }
        });
    }
}

}  // namespace
