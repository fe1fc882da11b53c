// Runs the freeplay program as a user or a script would, and captures what it prints.
#pragma once

#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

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

// Runs a shell command and captures its output (standard error with it) line by line.
[[nodiscard]] inline FreeplayResult runCommand(const std::string& command) {
    FreeplayResult result;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::string output;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
    return result;
}

// Runs `freeplay --headless ARGS` with the script on standard input.
[[nodiscard]] inline FreeplayResult runFreeplay(const std::string& script, const std::string& args) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelmara-tests";
    std::filesystem::create_directories(folder);
    const std::filesystem::path input = folder / ("script-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(input) << script;
    FreeplayResult result =
        runCommand(std::string(freeplayPath) + " --headless " + args + " < '" + input.string() + "'");
    std::filesystem::remove(input);
    return result;
}

// Runs `freeplay ARGS` in a window on a virtual display of its own, with nothing on standard
// input. Under the leak checker, the system's graphics stack (Mesa, X11, SDL) leaks from libraries
// it has unloaded by the time the check runs, where no suppression can name them; the window run
// leaves leak checking to the headless tests. The display's authority file is the tests' own:
// xvfb-run's temporary folder for it is removed by its exit trap, which now and then failed and
// turned a passing run into exit 5.
inline FreeplayResult runWindowed(const std::string& args) {
    static int calls = 0;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelmara-tests" / "displays";
    std::filesystem::create_directories(folder);
    const std::filesystem::path authority =
        folder / (std::to_string(::getpid()) + "-" + std::to_string(++calls) + ".Xauthority");
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string environment =
        sanitizerOptions ? "env ASAN_OPTIONS='" + std::string(sanitizerOptions) + ":detect_leaks=0' " : "";
    FreeplayResult result = runCommand(environment + "xvfb-run -a -f '" + authority.string() +
                                       "' -s '-screen 0 1280x720x24' " + freeplayPath + " " + args + " < /dev/null");
    std::error_code ignored;
    std::filesystem::remove(authority, ignored);
    return result;
}

}  // namespace testing_support
