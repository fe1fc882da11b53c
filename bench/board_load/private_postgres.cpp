/*
 * Runs a throwaway PostgreSQL cluster by calling its command-line tools as the postgres user and
 * judging each by its exit code. start() makes the folder that holds the data, the socket and the
 * logs; pgCtl(), restart() and database() work inside it, so start() must come first. The
 * destructor stops the server and then removes the folder.
 */
#include "private_postgres.h"
#include "spawn_words.h"

#include "assertion.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace board_load {

namespace {

constexpr char bin[] = "/usr/lib/postgresql/15/bin";
// Only the socket's file name carries it: the cluster listens on no TCP address.
constexpr int port = 5432;

// Runs the command as the postgres user, its output to LOG; its exit code.
int asPostgres(std::vector<std::string> words, const std::filesystem::path& log) {
    // runuser goes in front before the argument pointers are taken, because changing `words`
    // afterwards would leave them dangling.
    words.insert(words.begin(), {"runuser", "-u", "postgres", "--"});
    std::vector<char*> argv = spawnArguments(words);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens the log before runuser changes user, so this program's own rights apply.
    // Appending keeps the output of earlier commands.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // pg_ctl leaves a server running, which would otherwise inherit this program's open files and
    // sockets and keep them open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, "runuser", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // -1 stands for a command that could not be spawned or waited for, or that a signal ended, so
    // callers need only compare with 0.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

PrivatePostgres::~PrivatePostgres() {
    try {
        // Stopped before the folder goes, since the running server's data and socket are in it.
        if (started_) static_cast<void>(pgCtl("stop"));
    } catch (const std::exception&) {
        // Out of memory for pg_ctl's command line: nothing more can be done here.
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::optional<std::string> PrivatePostgres::unavailable() {
    if (!std::filesystem::exists(std::filesystem::path(bin) / "initdb")) {
        return "PostgreSQL 15 is not installed (postgresql-15: /usr/lib/postgresql/15/bin/initdb)";
    }
    if (::geteuid() != 0) return "PostgreSQL's server is started as the postgres user, which needs root";
    if (!::getpwnam("postgres")) return "there is no postgres user";
    return std::nullopt;
}

host::Expected<> PrivatePostgres::start() {
    if (const std::optional<std::string> why = unavailable()) return host::failure(*why);
    // Under /tmp, which the postgres user can reach (a TMPDIR may be private to root).
    char name[] = "/tmp/quelmara-board-load-pg-XXXXXX";
    if (!::mkdtemp(name)) return host::failure("cannot make a folder under /tmp for PostgreSQL");
    folder_ = name;
    const std::filesystem::path log = folder_ / "commands.txt";
    const passwd* postgres = ::getpwnam("postgres");
    checkInvariant(postgres != nullptr, "unavailable() has found the postgres user");
    // mkdtemp makes the folder for its owner alone, here root, so it must be handed over before
    // initdb can write there as postgres. "trust" asks for no password, which is why the URL from
    // database() has none.
    if (::chown(name, postgres->pw_uid, postgres->pw_gid) != 0 ||
        asPostgres({std::string(bin) + "/initdb", "-D", (folder_ / "data").string(), "-A", "trust", "-U", "postgres",
                    "--no-sync"},
                   log) != 0) {
        return host::failure(fmt::format("initdb failed (see {})", log.string()));
    }
    if (host::Expected<> up = pgCtl("start"); !up) return up;
    started_ = true;
    return {};
}

host::Expected<> PrivatePostgres::pgCtl(const std::string& action) {
    // The folder comes from a fixed template without spaces, so it needs no quoting in this
    // string, which pg_ctl splits into the server's arguments.
    const std::string options =
        fmt::format("-k {} -p {} -c listen_addresses= -c max_connections=200", folder_.string(), port);
    const std::filesystem::path log = folder_ / "commands.txt";
    // -w makes pg_ctl wait until the action is complete, for up to 120 seconds, so a start that
    // succeeds means that connections are accepted.
    if (asPostgres({std::string(bin) + "/pg_ctl", "-D", (folder_ / "data").string(), "-l",
                    (folder_ / "log.txt").string(), "-w", "-t", "120", "-o", options, action},
                   log) != 0) {
        return host::failure(fmt::format("pg_ctl {} failed (see {})", action, (folder_ / "log.txt").string()));
    }
    return {};
}

host::Expected<> PrivatePostgres::restart() { return pgCtl("restart"); }

host::Expected<std::string> PrivatePostgres::database(const std::string& name) {
    if (asPostgres({std::string(bin) + "/createdb", "-h", folder_.string(), "-p", std::to_string(port), name},
                   folder_ / "commands.txt") != 0) {
        return host::failure(fmt::format("createdb {} failed", name));
    }
    return fmt::format("postgresql:///{}?host={}&port={}&user=postgres", name, folder_.string(), port);
}

}  // namespace board_load
