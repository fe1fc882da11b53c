// A quelmara-board process for a test, on 127.0.0.1 and a port it picks, with its output in a
// file; and a PostgreSQL 15 of the test's own (initdb in a scratch folder, pg_ctl on a socket
// there), run as the `postgres` user, stopped at the end.
#pragma once

#include "freeplay_run.h"

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace testing_support {

inline constexpr char boardPath[] = BOARD_PATH;

// The port in the server's "listening on http://127.0.0.1:PORT/" line; 0 before the line is out.
inline int listeningPort(const std::string& output) {
    static constexpr std::string_view line = "listening on http://127.0.0.1:";
    const std::size_t at = output.find(line);
    if (at == std::string::npos) return 0;
    const std::size_t digits = at + line.size();
    const std::size_t end = output.find('/', digits);
    if (end == std::string::npos || end == digits || end - digits > 5) return 0;
    int port = 0;
    for (std::size_t i = digits; i < end; ++i) {
        if (output[i] < '0' || output[i] > '9') return 0;
        port = port * 10 + (output[i] - '0');
    }
    return port;
}

class BoardServer {
public:
    // Starts the server with the arguments and waits (two minutes at most) for its listening line.
    BoardServer(const Args& args, const std::filesystem::path& folder) : output_(folder / "board-output.txt") {
        Args command = Args(boardPath, "--listen", "127.0.0.1", "--port", "0") + args;
        std::vector<std::string> words = command.words();
        std::vector<std::string> environment = detail::programEnvironment({});
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> argv = detail::pointers(words);
        std::vector<char*> envp = detail::pointers(environment);
        if (::posix_spawn(&pid_, boardPath, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 2400 && pid_ > 0 && port_ == 0; ++i) {
            if (const int port = listeningPort(fileText(output_)); port > 0) {
                port_ = port;
            } else if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
                pid_ = -1;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    }
    ~BoardServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    BoardServer(const BoardServer&) = delete;
    BoardServer& operator=(const BoardServer&) = delete;

    [[nodiscard]] bool listening() const { return port_ > 0; }
    [[nodiscard]] int port() const { return port_; }
    // The address a client is given: "http://127.0.0.1:PORT".
    [[nodiscard]] std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    [[nodiscard]] std::string output() const { return fileText(output_); }
    [[nodiscard]] httplib::Client client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(std::chrono::minutes(2));
        return c;
    }
    // The server's worker processes (children of any of its threads).
    [[nodiscard]] std::set<pid_t> workers() const {
        std::set<pid_t> pids;
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task")) {
            std::istringstream children(fileText(task.path() / "children"));
            for (pid_t child = 0; children >> child;) pids.insert(child);
        }
        return pids;
    }

private:
    std::filesystem::path output_;
    pid_t pid_ = -1;
    int status_ = 0;
    int port_ = 0;
};

// PostgreSQL 15 from Debian's postgresql-15, in a scratch folder; `url(NAME)` names a new database.
class LocalPostgres {
public:
    static constexpr char bin[] = "/usr/lib/postgresql/15/bin";

    // Why no PostgreSQL can be started here, or nullopt.
    [[nodiscard]] static std::optional<std::string> unavailable() {
        if (!std::filesystem::exists(std::filesystem::path(bin) / "initdb")) {
            return "PostgreSQL 15 is not installed (postgresql-15: /usr/lib/postgresql/15/bin/initdb)";
        }
        if (::geteuid() != 0) return "PostgreSQL's server is started as the postgres user, which needs root";
        if (runCommand(Args("id", "postgres")).exitCode != 0) return "there is no postgres user";
        return std::nullopt;
    }

    // In a folder of its own under /tmp, which the postgres user can reach (a test's TMPDIR may
    // be private to root).
    LocalPostgres() {
        char name[] = "/tmp/quelmara-board-pg-XXXXXX";
        if (!::mkdtemp(name)) return;
        folder_ = name;
        started_ =
            runCommand(Args("chown", "postgres:postgres", folder_)).exitCode == 0 &&
            asPostgres(Args(std::string(bin) + "/initdb", "-D", folder_ / "data", "-A", "trust", "-U", "postgres",
                            "--no-sync")) &&
            asPostgres(Args(
                std::string(bin) + "/pg_ctl", "-D", folder_ / "data", "-l", folder_ / "log.txt", "-w", "-t", "120",
                "-o", "-k " + folder_.string() + " -p " + std::to_string(port) + " -c listen_addresses= -c fsync=off",
                "start"));
    }
    ~LocalPostgres() {
        if (started_) {
            static_cast<void>(asPostgres(
                Args(std::string(bin) + "/pg_ctl", "-D", folder_ / "data", "-m", "immediate", "-w", "stop")));
        }
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    LocalPostgres(const LocalPostgres&) = delete;
    LocalPostgres& operator=(const LocalPostgres&) = delete;

    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] std::string log() const { return fileText(folder_ / "log.txt"); }
    // A new, empty database's URL.
    [[nodiscard]] std::string url(const std::string& database) const {
        static_cast<void>(asPostgres(Args(std::string(bin) + "/createdb", "-h", folder_, "-p", port, database)));
        return "postgresql:///" + database + "?host=" + folder_.string() + "&port=" + std::to_string(port) +
               "&user=postgres";
    }

private:
    static constexpr int port = 5915;

    [[nodiscard]] static bool asPostgres(const Args& command) {
        return runCommand(Args("runuser", "-u", "postgres", "--") + command).exitCode == 0;
    }

    std::filesystem::path folder_;
    bool started_ = false;
};

}  // namespace testing_support
