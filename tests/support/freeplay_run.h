// Runs the freeplay program, or another, as a user or a script would (its words as execv takes them,
// no shell between), and captures what it prints.
#pragma once

#include "command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

inline constexpr char freeplayPath[] = FREEPLAY_PATH;

// Programs the tests start never write into the real home: a history they are given no path for
// lands in the temporary folder.
inline const bool historyKeptOutOfHome = [] {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "quelmara-tests" / "data";
    return ::setenv("XDG_DATA_HOME", data.c_str(), 1) == 0;
}();

struct FreeplayResult {
    int exitCode = -1;
    std::vector<std::string> lines;

    bool has(const std::string& line) const {
        for (const std::string& l : lines) {
            if (l == line) return true;
        }
        return false;
    }
    int count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : lines) n += l == line ? 1 : 0;
        return n;
    }
    // The lines that begin with the prefix.
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        }
        return out;
    }
    std::string all() const {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        return text;
    }
};

// A file's whole text; empty when it cannot be read.
[[nodiscard]] inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scratch folder of its own for each test.
inline std::filesystem::path scratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelmara-tests" /
                                   (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A program a test starts, and what it starts with. What is left empty is the test's own.
struct Program {
    Args command{};                          // the program (looked up on PATH where it has no slash) and its arguments
    std::filesystem::path folder{};          // the folder it runs in
    std::filesystem::path input{};           // the file on its standard input
    std::filesystem::path output{};          // the file its standard output goes to; empty: captured into the result
    std::filesystem::path errors{};          // the file its standard error goes to; empty: where its output goes
    std::vector<std::string> environment{};  // NAME=VALUE to set, NAME alone to remove
    bool onlyGivenEnvironment = false;       // none of the test's own variables, as `env -i` starts it
};

namespace detail {

// The environment the program starts with, entry by entry.
inline std::vector<std::string> programEnvironment(const Program& program) {
    std::vector<std::string> entries;
    if (!program.onlyGivenEnvironment) {
        for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
    }
    for (const std::string& change : program.environment) {
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(entries,
                      [&name](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
        if (change.find('=') != std::string::npos) entries.push_back(change);
    }
    return entries;
}

// The program's file: the name itself where it holds a slash, else the first on the PATH it
// starts with that can be run (as the shell looks it up).
inline std::string programFile(const std::string& name, const std::vector<std::string>& environment) {
    if (name.find('/') != std::string::npos) return name;
    std::string path = "/usr/bin:/bin";
    for (const std::string& entry : environment) {
        if (entry.rfind("PATH=", 0) == 0) path = entry.substr(5);
    }
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::string file = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (::access(file.c_str(), X_OK) == 0) return file;
    }
    return name;
}

inline std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> out;
    out.reserve(words.size() + 1);
    for (std::string& word : words) out.push_back(word.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace detail

// Starts the program (no shell reads its words), waits for it and captures what it prints: its
// standard output, and its standard error with it unless that goes to a file. The exit status is
// the program's, or 128 + the signal that ended it, as a shell reports it; 127 where it could not
// be started.
[[nodiscard]] inline FreeplayResult run(const Program& program) {
    FreeplayResult result;
    std::vector<std::string> environment = detail::programEnvironment(program);
    std::vector<std::string> words = program.command.words();
    if (words.empty()) return result;
    const std::string file = detail::programFile(words.front(), environment);
    int captured[2] = {-1, -1};
    const bool capturing = program.output.empty();
    if (capturing && ::pipe2(captured, O_CLOEXEC) != 0) return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!program.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, program.folder.c_str());
    if (!program.input.empty()) posix_spawn_file_actions_addopen(&actions, 0, program.input.c_str(), O_RDONLY, 0);
    if (program.output.empty()) {
        posix_spawn_file_actions_adddup2(&actions, captured[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, program.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    }
    if (program.errors.empty()) {
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, program.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    }
    std::vector<char*> argv = detail::pointers(words);
    std::vector<char*> envp = detail::pointers(environment);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (capturing) ::close(captured[1]);

    std::string output;
    if (capturing) {
        char buffer[4096];
        ssize_t read = 0;
        while ((read = ::read(captured[0], buffer, sizeof buffer)) != 0) {
            if (read > 0) output.append(buffer, static_cast<std::size_t>(read));
            if (read < 0 && errno != EINTR) break;
        }
        ::close(captured[0]);
    }
    if (spawned != 0) {
        result.exitCode = 127;
        result.lines.push_back(words.front() + ": " + std::strerror(spawned));
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
    return result;
}

// Runs the command line, its output (standard error with it) captured line by line.
[[nodiscard]] inline FreeplayResult runCommand(const Args& command) { return run({.command = command}); }

// Runs the shell's command line (`sh -c LINE`): for programs piped into each other, or run
// together. Its words are quoted with quoted() or Args::shellLine().
[[nodiscard]] inline FreeplayResult runShell(const std::string& line) { return runCommand(Args("sh", "-c", line)); }

// Runs `freeplay --headless ARGS` with the script on standard input.
[[nodiscard]] inline FreeplayResult runFreeplay(const std::string& script, const Args& args) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelmara-tests";
    std::filesystem::create_directories(folder);
    const std::filesystem::path input = folder / ("script-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(input) << script;
    FreeplayResult result = run({.command = Args(freeplayPath, "--headless") + args, .input = input});
    std::filesystem::remove(input);
    return result;
}

// Runs `freeplay ARGS` in a window on a virtual display of its own, with nothing on standard
// input. Under the leak checker, the system's graphics stack (Mesa, X11, SDL) leaks from libraries
// it has unloaded by the time the check runs, where no suppression can name them; the window run
// leaves leak checking to the headless tests. The display's authority file is the tests' own:
// xvfb-run's temporary folder for it is removed by its exit trap, which now and then failed and
// turned a passing run into exit 5.
inline FreeplayResult runWindowed(const Args& args) {
    static int calls = 0;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelmara-tests" / "displays";
    std::filesystem::create_directories(folder);
    const std::filesystem::path authority =
        folder / (std::to_string(::getpid()) + "-" + std::to_string(++calls) + ".Xauthority");
    Program program{
        .command = Args("xvfb-run", "-a", "-f", authority, "-s", "-screen 0 1280x720x24", freeplayPath) + args,
        .input = "/dev/null"};
    if (const char* sanitizerOptions = std::getenv("ASAN_OPTIONS")) {
        program.environment.push_back("ASAN_OPTIONS=" + std::string(sanitizerOptions) + ":detect_leaks=0");
    }
    FreeplayResult result = run(program);
    std::error_code ignored;
    std::filesystem::remove(authority, ignored);
    return result;
}

}  // namespace testing_support
