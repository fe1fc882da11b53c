// freeplay's command line: what it asks for, read by parseOptions from the one set of option
// definitions that --help is written from too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace freeplay {

// The exit status of a command line that cannot be run: an unknown option, a missing or bad
// value, options that do not go together, or a mode this build lacks.
inline constexpr int usageErrorStatus = 2;

// What the window is asked for. Only a window uses these.
struct WindowRequest {
    int width = 1280;
    int height = 720;
    // Run this many frames, one simulation frame to each drawn one, then stop.
    std::optional<int> frames;
    // Written as a PNG after the last frame, when given.
    std::filesystem::path screenshot;
    // Console lines run as the frames go.
    std::filesystem::path script;
    // Print how long the window's frames took, once it closes.
    bool timing = false;

    // Whether an option was given that makes sense only with a window open (--frames,
    // --screenshot, --script): such a run opens the window even where no display was found.
    bool needsWindow() const { return frames || !screenshot.empty() || !script.empty(); }
};

// Why the configuration file is kept in the working folder, where there is no home for it.
#if defined(_WIN32)
inline constexpr char noDefaultConfig[] = "there is no default configuration file, as APPDATA is not set";
#else
inline constexpr char noDefaultConfig[] =
    "there is no default configuration file, as neither XDG_CONFIG_HOME nor HOME is set";
#endif

struct Options {
    std::filesystem::path plugin;  // the library built beside the program unless --plugin
    std::filesystem::path config;  // the user's configuration file unless --config
    // Whether the configuration file is the working folder's, as there is no home to keep it in
    // (noDefaultConfig says why) and --config named none.
    bool configInWorkingFolder = false;
    bool headless = false;
    bool autopilot = false;
    std::optional<int> rounds;
    std::filesystem::path history;  // empty: the user's default history
    bool noHistory = false;
    bool stats = false;
    std::filesystem::path exportCsv;
    std::filesystem::path report;
    std::optional<std::int64_t> coach;  // a recorded round's id
    std::optional<std::int64_t> shareRun;
    std::optional<std::int64_t> exportRun;  // the round, written as a code to exportRunFile
    std::filesystem::path exportRunFile;
    std::optional<std::string> verifyRun;  // a run code, or a file holding one
    std::optional<std::string> board;      // the leaderboard's address ("" for none), for sandbox_board_url
    bool printPar = false;
    bool computePar = false;
    std::optional<int> playPar;
    WindowRequest window;

    // --stats, --export-csv, --report, --coach, --share-run and --export-run: the program reads the
    // history, writes that and exits.
    bool readsHistoryOnly() const {
        return stats || !exportCsv.empty() || !report.empty() || coach || shareRun || exportRun;
    }
};

// Reads the command line. Gives the options to run with, or the status to exit with at once:
// 0 after --help (printed to standard output), usageErrorStatus after a bad command line (one
// line on standard error naming the problem). Call it before anything touches a file, so a bad
// command line changes nothing.
[[nodiscard]] std::variant<Options, int> parseOptions(int argc, char** argv);

}  // namespace freeplay
