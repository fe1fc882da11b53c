/*
 * Runs the server as a child process and follows it through start, kill and restart. start() makes
 * a pipe, spawn() launches the program with its standard output on it, and listeningLineRead()
 * waits there for the sign that it accepts connections. pid_ is the state the methods share:
 * positive while there is a child to signal and reap, -1 otherwise. A running server must be
 * killed before start() is called again, since spawn() overwrites pid_.
 */
#include "board_process.h"
#include "spawn_words.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

extern char** environ;

namespace board_load {

namespace {

constexpr std::chrono::minutes startLimit{2};

// Reads the pipe until a line with the listening text, the deadline, or its end.
bool listeningLineRead(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string seen;
    // The text is gathered over reads, so "listen" followed by "ing on" still matches. The newline
    // is awaited too, so that the line is not cut short.
    while (seen.find("listening on") == std::string::npos || seen.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) return false;
        // A timeout or an interrupted poll goes round again, and the deadline check at the top
        // decides whether to stop.
        if (ready <= 0) continue;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // 0 means that the write end is closed, as when the server exits before it listens, so the
        // wait ends without using up the limit.
        if (n <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

BoardProcess::BoardProcess(std::filesystem::path program, std::vector<std::string> arguments,
                           std::filesystem::path folder, int port)
    : program_(std::move(program)), arguments_(std::move(arguments)), folder_(std::move(folder)), port_(port) {}

// Asks with SIGTERM, so the server can shut down in order, and waits without a limit for its end;
// waitpid also keeps it from staying a zombie.
BoardProcess::~BoardProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

host::Expected<> BoardProcess::spawn(int output) {
    // Each start has its own number and file, so a restart does not truncate what the killed
    // server wrote; log() joins them in order.
    const std::string log = (folder_ / fmt::format("board-{}-{}.log", port_, ++starts_)).string();
    std::vector<std::string> words = {program_.string(), "--listen", "127.0.0.1", "--port", std::to_string(port_)};
    words.insert(words.end(), arguments_.begin(), arguments_.end());
    std::vector<char*> argv = spawnArguments(words);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe is close-on-exec, but the copy dup2 makes as descriptor 1 is not, so it alone
    // survives into the server. Closing from 3 up comes last, once output has been copied.
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const int spawned = ::posix_spawn(&pid_, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawn returns the error number itself, and leaves the pid unspecified on failure;
        // -1 keeps kill() and the destructor from signalling a stray process.
        pid_ = -1;
        return host::failure(fmt::format("cannot start {}: {}", program_.string(), std::strerror(spawned)));
    }
    return {};
}

host::Expected<> BoardProcess::start() {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return host::failure("cannot make a pipe for the server's output");
    const auto begun = std::chrono::steady_clock::now();
    // The parent's write end is closed right after the spawn: while it stayed open, the pipe would
    // never reach its end if the server died.
    host::Expected<> spawned = spawn(pipe[1]);
    ::close(pipe[1]);
    const bool listening = spawned && listeningLineRead(pipe[0], begun + startLimit);
    startUp_ = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun);
    ::close(pipe[0]);
    if (!spawned) return spawned;
    if (!listening) {
        // Killed and reaped before the log is read, so the message holds everything the server
        // wrote.
        kill();
        return host::failure(fmt::format("the server on port {} did not start: {}", port_, log()));
    }
    return {};
}

void BoardProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::vector<pid_t> BoardProcess::workers() const {
    std::vector<pid_t> pids;
    if (pid_ <= 0) return pids;
    std::error_code error;
    // Linux lists children under the thread that created them, so every thread is visited. If the
    // process is gone, the error code leaves the iteration empty instead of throwing.
    for (const auto& task : std::filesystem::directory_iterator(fmt::format("/proc/{}/task", pid_), error)) {
        std::istringstream children(fileText(task.path() / "children"));
        for (pid_t child = 0; children >> child;) pids.push_back(child);
    }
    return pids;
}

std::string BoardProcess::log() const {
    std::string text;
    for (int start = 1; start <= starts_; ++start)
        text += fileText(folder_ / fmt::format("board-{}-{}.log", port_, start));
    return text;
}

host::Expected<int> freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return host::failure("cannot make a socket");
    // The port stays 0, which lets bind choose a free one, and getsockname reads back which it
    // was. The socket is then closed, so nothing reserves the port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    ::close(fd);
    if (!bound) return host::failure("cannot find a free port on 127.0.0.1");
    return static_cast<int>(ntohs(address.sin_port));
}

}  // namespace board_load
