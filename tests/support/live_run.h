// A program a test runs and talks to while it runs: its standard input a pipe the test writes,
// its output (standard error with it) read line by line as it comes, so that a test can act on
// what the program has printed (swap its files, signal it) without sleeping.
#pragma once

#include "command_line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

class LiveRun {
public:
    // Starts the program; `input` false gives it /dev/null for standard input.
    explicit LiveRun(const Args& command, bool input = true) {
        int in[2] = {-1, -1}, out[2] = {-1, -1};
        if ((input && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input) {
            posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        } else {
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        std::vector<std::string> words = command.words();
        std::vector<char*> argv;
        argv.reserve(words.size() + 1);
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (input) {
            ::close(in[0]);
            in_ = in[1];
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~LiveRun() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            static_cast<void>(end());
        }
        if (out_ >= 0) ::close(out_);
    }
    LiveRun(const LiveRun&) = delete;
    LiveRun& operator=(const LiveRun&) = delete;

    bool started() const { return pid_ > 0; }

    void send(const std::string& lines) {
        for (std::size_t at = 0; in_ >= 0 && at < lines.size();) {
            const ssize_t wrote = ::write(in_, lines.data() + at, lines.size() - at);
            if (wrote < 0 && errno != EINTR) break;
            if (wrote > 0) at += static_cast<std::size_t>(wrote);
        }
    }
    void closeInput() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }
    // Waits until the program has printed `count` lines beginning with `prefix`, in all (false
    // where its output ends first, or nothing came for two minutes).
    [[nodiscard]] bool printed(const std::string& prefix, int count = 1) {
        for (;;) {
            if (starting(prefix) >= count) return true;
            if (!readMore()) return false;
        }
    }
    // How many of the lines printed so far begin with `prefix`.
    [[nodiscard]] int starting(const std::string& prefix) const {
        int n = 0;
        for (const std::string& line : lines_) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    void signal(int number) const { ::kill(pid_, number); }
    // Ends its input, reads its output to the end and waits for it: its exit status, or 128 + the
    // signal that ended it.
    // A program whose output stays silent for two minutes is killed: -1.
    [[nodiscard]] int end() {
        closeInput();
        while (readMore()) {
        }
        if (silent_) ::kill(pid_, SIGKILL);
        int status = 0;
        while (pid_ > 0 && ::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        if (silent_) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    }
    const std::vector<std::string>& lines() const { return lines_; }
    std::string all() const {
        std::string text;
        for (const std::string& line : lines_) text += line + "\n";
        return text + partial_;
    }

private:
    // Reads what comes next into whole lines; false at the output's end (or after two silent
    // minutes: a program that hangs fails its test rather than the suite).
    bool readMore() {
        pollfd ready{out_, POLLIN, 0};
        if (out_ < 0) return false;
        const int polled = ::poll(&ready, 1, 120000);
        if (polled < 0 && errno == EINTR) return true;
        if (polled <= 0) {
            silent_ = true;
            return false;
        }
        char buffer[4096];
        const ssize_t got = ::read(out_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) return true;
        if (got <= 0) return false;
        partial_.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
            lines_.push_back(partial_.substr(0, end));
            partial_.erase(0, end + 1);
        }
        return true;
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::vector<std::string> lines_;
    std::string partial_;
    bool silent_ = false;
};

}  // namespace testing_support
