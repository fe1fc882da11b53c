#include "worker_pool.h"

#include "verify_worker.h"

#include "address_sanitizer.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace board {

namespace {

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// In the child between fork and exec: only calls safe there.
[[noreturn]] void becomeWorker(int requests, int answers, const char* program, char* const* argv, rlim_t memory) {
    if (!sandbox::builtWithAddressSanitizer) {
        const rlimit limit{memory, memory};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    const int in = ::fcntl(requests, F_DUPFD, 10);
    const int out = ::fcntl(answers, F_DUPFD, 10);
    if (in < 0 || out < 0 || ::dup2(in, workerRequests) < 0 || ::dup2(out, workerAnswers) < 0) ::_exit(127);
    const int nothing = ::open("/dev/null", O_RDWR);
    if (nothing >= 0) ::dup2(nothing, 1);
    // Nothing else of the server's: its listening socket, its database's files.
    ::close_range(workerAnswers + 1, ~0U, 0);
    ::execv(program, argv);
    ::_exit(127);
}

}  // namespace

WorkerPool::WorkerPool(PoolSettings settings)
    : settings_(std::move(settings)),
      workers_(static_cast<std::size_t>(settings_.workers)),
      busy_(static_cast<std::size_t>(settings_.workers), false) {}

WorkerPool::~WorkerPool() {
    for (Worker& worker : workers_) stop(worker);
}

// The workers load the plugin side by side: all are started before the first "ready" is awaited.
host::Expected<> WorkerPool::start() {
    for (Worker& worker : workers_) {
        if (host::Expected<> launched = launch(worker); !launched) return launched;
    }
    for (Worker& worker : workers_) {
        if (host::Expected<> ready = awaitReady(worker); !ready) return ready;
    }
    return {};
}

host::Expected<> WorkerPool::spawn(Worker& worker) {
    if (host::Expected<> launched = launch(worker); !launched) return launched;
    return awaitReady(worker);
}

host::Expected<> WorkerPool::launch(Worker& worker) {
    int toWorker[2];
    int fromWorker[2];
    if (::pipe2(toWorker, O_CLOEXEC) != 0) return host::failure("cannot make a worker's pipe");
    if (::pipe2(fromWorker, O_CLOEXEC) != 0) {
        ::close(toWorker[0]);
        ::close(toWorker[1]);
        return host::failure("cannot make a worker's pipe");
    }
    const std::string program = settings_.program.string();
    const std::string plugin = settings_.plugin.string();
    std::string words[] = {program, "--verify-worker", "--plugin", plugin};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) becomeWorker(toWorker[0], fromWorker[1], program.c_str(), argv, settings_.memoryLimitBytes);
    ::close(toWorker[0]);
    ::close(fromWorker[1]);
    worker = Worker{pid, toWorker[1], fromWorker[0], {}};
    if (pid < 0) {
        stop(worker);
        return host::failure("cannot start a worker");
    }
    return {};
}

host::Expected<> WorkerPool::awaitReady(Worker& worker) {
    const host::Expected<std::string> ready = readLine(worker, settings_.startLimit);
    if (ready && *ready == "ready") return {};
    const std::string why = ready ? (ready->starts_with("no ") ? ready->substr(3) : *ready) : ready.error().message;
    stop(worker);
    return host::failure(fmt::format("a verifying worker did not start: {}", why));
}

void WorkerPool::stop(Worker& worker) {
    if (worker.requests >= 0) ::close(worker.requests);
    if (worker.answers >= 0) ::close(worker.answers);
    if (worker.pid > 0) {
        ::kill(worker.pid, SIGKILL);
        ::waitpid(worker.pid, nullptr, 0);
    }
    worker = Worker{};
}

host::Expected<std::string> WorkerPool::readLine(Worker& worker, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::size_t newline = worker.pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = worker.pending.substr(0, newline);
            worker.pending.erase(0, newline + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return host::failure(fmt::format("the verifier took longer than {} ms", settings_.timeLimit.count()));
        }
        pollfd wait{worker.answers, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(worker.answers, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return host::failure(fateOf(worker, "the verifier stopped"));
        worker.pending.append(buffer, static_cast<std::size_t>(n));
    }
}

// Why a worker whose answers ended stopped, once it has.
std::string WorkerPool::fateOf(Worker& worker, const std::string& fallback) {
    int status = 0;
    if (worker.pid <= 0 || ::waitpid(worker.pid, &status, 0) != worker.pid) return fallback;
    worker.pid = -1;
    if (WIFSIGNALED(status)) {
        return fmt::format("the verifier stopped on signal {} ({}), as a crash or its memory bound ends it",
                           WTERMSIG(status), ::strsignal(WTERMSIG(status)));
    }
    return fmt::format("the verifier stopped with exit code {}", WEXITSTATUS(status));
}

host::Expected<Verdict> WorkerPool::verifyOn(Worker& worker, const std::string& code) {
    if (worker.pid <= 0) {
        if (host::Expected<> started = spawn(worker); !started) return tl::unexpected(started.error());
    }
    host::Expected<std::string> answer = writeAll(worker.requests, fmt::format("{}\n", code.size()) + code)
                                             ? readLine(worker, settings_.timeLimit)
                                             : host::failure(fateOf(worker, "the verifier stopped"));
    if (!answer) {
        stop(worker);
        static_cast<void>(spawn(worker));  // where it cannot start, the next run tries again
        return tl::unexpected(answer.error());
    }
    if (answer->starts_with("no ")) return host::failure(answer->substr(3));
    std::istringstream words(*answer);
    std::string ok;
    Verdict verdict;
    if (!(words >> ok >> verdict.mode >> verdict.packRow >> verdict.difficulty >> verdict.ticks) || ok != "ok") {
        stop(worker);
        static_cast<void>(spawn(worker));
        return host::failure("the verifier gave an answer it should not");
    }
    return verdict;
}

host::Expected<Verdict> WorkerPool::verify(const std::string& code) {
    if (workers_.empty()) return host::failure("the board has no verifying workers");
    std::size_t index = 0;
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this, &index] {
            for (index = 0; index < busy_.size(); ++index) {
                if (!busy_[index]) return true;
            }
            return false;
        });
        busy_[index] = true;
    }
    host::Expected<Verdict> verdict = verifyOn(workers_[index], code);
    {
        std::lock_guard lock(mutex_);
        busy_[index] = false;
    }
    idle_.notify_one();
    return verdict;
}

}  // namespace board
