// Other programs beside the one a test runs: freeplay fed its console lines while the test
// watches what it prints, and a lock held by another process (of another user, if need be) until
// the test lets it go.
#pragma once

#include "freeplay_run.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace testing_support {

// freeplay reading its console lines from a pipe the test writes, its output going to a file.
class FeedingFreeplay {
public:
    FeedingFreeplay(const Args& args, std::filesystem::path output) : output_(std::move(output)) {
        in_ = ::popen(
            ((Args(freeplayPath, "--headless") + args).shellLine() + " > " + quoted(output_) + " 2>&1").c_str(), "w");
    }
    ~FeedingFreeplay() {
        if (in_) static_cast<void>(end());
    }
    FeedingFreeplay(const FeedingFreeplay&) = delete;
    FeedingFreeplay& operator=(const FeedingFreeplay&) = delete;

    void send(const std::string& lines) {
        std::fputs(lines.c_str(), in_);
        std::fflush(in_);
    }
    // Waits until the program has printed a line beginning with the prefix (or two minutes went).
    [[nodiscard]] bool printed(const std::string& prefix) const {
        for (int i = 0; i < 1200; ++i) {
            std::istringstream lines(fileText(output_));
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind(prefix, 0) == 0) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Ends its input and returns its exit status and lines.
    [[nodiscard]] FreeplayResult end() {
        FreeplayResult result;
        const int status = ::pclose(in_);
        in_ = nullptr;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream lines(fileText(output_));
        for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
        return result;
    }

private:
    std::filesystem::path output_;
    std::FILE* in_ = nullptr;
};

// A lock on a file or folder that a child process of the test holds, as another program would,
// until the test lets it go (or the lock goes). The child is the test's user, or `nobody`, who
// may open what anyone may (only a test run as root can become it).
class HeldLock {
public:
    enum class Kind {
        Flock,    // flock(LOCK_EX) on the file or folder, opened read-only
        ReadLock  // a POSIX read lock (fcntl F_RDLCK) on the file's first byte
    };
    enum class User {
        Same,
        Nobody
    };

    HeldLock(const std::filesystem::path& path, Kind kind, User user) {
        int report[2] = {-1, -1};
        if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0) return;
        const passwd* nobody = ::getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        const gid_t gid = nobody ? nobody->pw_gid : 65534;
        child_ = ::fork();
        if (child_ == 0) {
            // Only calls that are safe after a fork, up to the exit.
            ::close(report[0]);
            ::close(release_[1]);
            int error = 0;
            if (user == User::Nobody &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)) {
                error = errno;
            }
            const int fd = error ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
            if (!error && fd < 0) error = errno;
            if (!error && kind == Kind::Flock && ::flock(fd, LOCK_EX | LOCK_NB) != 0) error = errno;
            struct flock byte {};
            byte.l_type = F_RDLCK;
            byte.l_whence = SEEK_SET;
            byte.l_len = 1;
            if (!error && kind == Kind::ReadLock && ::fcntl(fd, F_SETLK, &byte) != 0) error = errno;
            static_cast<void>(::write(report[1], &error, sizeof error));
            char ignored = 0;
            while (::read(release_[0], &ignored, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(std::exchange(release_[0], -1));
        if (child_ < 0 || ::read(report[0], &error_, sizeof error_) != sizeof error_) error_ = -1;
        ::close(report[0]);
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    // 0 while the child holds the lock; else the errno of the step that failed in it (EACCES:
    // it may not open the file), -1 where the child could not be started.
    int error() const { return error_; }
    // Lets the lock go: the child ends.
    void release() {
        if (release_[1] >= 0) ::close(std::exchange(release_[1], -1));
        if (const pid_t child = std::exchange(child_, -1); child > 0) {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
    int error_ = -1;
};

}  // namespace testing_support
