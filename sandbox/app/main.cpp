// freeplay: plays the training without the game. The plugin library is loaded into the
// simulated host, which stands in freeplay with a car and a ball and runs 120 frames to a second
// of game time.
//
//   freeplay [--plugin PATH] [--config PATH] [--headless] [--autopilot] [--rounds N]
//            [--frames N] [--screenshot FILE.png] [--script FILE] [--width W] [--height H] [--timing]
//            [--history PATH | --no-history] [--stats] [--export-csv FILE] [--report FILE.png]
//   freeplay --par | --compute-par | --headless --play-par N
//
// With a display (and without --headless) it opens a window. Headless, console lines come from standard input (';'
// separates commands, '#' starts a comment) and every console line goes to standard output. With --autopilot --rounds N
// the program enables the plugin, starts the training and plays N rounds, one line per round.
// --par prints each pack round's par, --compute-par searches them again and prints the data
// file (sandbox/par/par_data.txt), and --play-par N plays pack rounds 1 to N by their par inputs
// through the plugin, each of which must end on its par tick.
#include "console_names.h"
#include "number_text.h"
#include "par.h"
#include "sandbox.h"
#include "user_files.h"
#include "window_app.h"

#if defined(QUELMARA_HISTORY)
#include "history_db.h"
#include "history_stats.h"
#include "progress_report.h"
#include "replay_command.h"
#include "history_writer.h"
#endif

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr char usage[] =
    "usage: freeplay [--plugin PATH] [--config PATH] [--headless] [--autopilot] [--rounds N]\n"
    "  --plugin PATH  the plugin library (default: the one built beside this program)\n"
    "  --config PATH  the configuration file (default: ~/.config/quelmara/freeplay.cfg)\n"
    "  --headless     console lines from standard input, output to standard output\n"
    "  --autopilot    a simulated player steers the car\n"
    "  --rounds N     with --autopilot: start the training, play N rounds, then exit\n"
    "  --history PATH the round history (default: ~/.local/share/quelmara/history.sqlite)\n"
    "  --no-history   record no rounds\n"
    "  --stats        print what the history says per pack round and per practice session, then exit\n"
    "  --export-csv FILE  write every recorded round to a CSV file, then exit\n"
    "  --report FILE.png  draw the history's charts into a PNG file, then exit\n"
    "  --par          print each pack round's par (the fastest inputs found) and exit\n"
    "  --compute-par  search every pack round's par again and print it as sandbox/par/par_data.txt\n"
    "  --play-par N   with --headless: play pack rounds 1 to N by their par inputs, then exit\n"
    "                 (against the defaults: no configuration file is read or written)\n"
    "window only (with a display):\n"
    "  --frames N     run N frames, one simulation frame to each drawn one, then exit\n"
    "  --screenshot FILE.png  with --frames: write the window's picture after the last frame\n"
    "  --script FILE  console lines run as the frames go; \"sandbox_wait N\" lets N frames pass\n"
    "  --width W, --height H  the window's size (default 1280 x 720)\n"
    "  --timing       at the end, print \"frame ms: median M p99 P\" for the window's frames\n";

// A round that takes this long means the autopilot cannot finish it.
constexpr int autopilotGiveUpSeconds = 60;
constexpr int autopilotGiveUpTicks = autopilotGiveUpSeconds * static_cast<int>(sandbox::physicsTicksPerSecond);

struct Options {
    std::filesystem::path plugin;
    std::filesystem::path config;
    bool headless = false;
    bool autopilot = false;
    std::optional<int> rounds;
    std::filesystem::path history;
    bool noHistory = false;
    bool stats = false;
    std::filesystem::path exportCsv;
    std::filesystem::path report;
    bool printPar = false;
    bool computePar = false;
    std::optional<int> playPar;
    sandbox::WindowOptions window;

    bool readsHistoryOnly() const { return stats || !exportCsv.empty() || !report.empty(); }
};

// A whole number of 1 or more, or nothing (with a message).
std::optional<int> positiveNumber(const char* option, const std::string& text) {
    const std::optional<int> value = sandbox::parseNumber<int>(text);
    if (!value || *value < 1) {
        std::fprintf(stderr, "freeplay: %s takes a whole number of 1 or more, not \"%s\"\n", option, text.c_str());
        return std::nullopt;
    }
    return value;
}

std::filesystem::path defaultConfigPath() { return sandbox::userFile("XDG_CONFIG_HOME", ".config", "freeplay.cfg"); }

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    options.plugin = std::filesystem::absolute(argv[0]).parent_path() / QUELMARA_DEFAULT_PLUGIN;
    options.config = defaultConfigPath();
#if defined(QUELMARA_HISTORY)
    options.history = sandbox::defaultHistoryPath();
#endif
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--plugin" && hasValue) {
            options.plugin = argv[++i];
        } else if (arg == "--config" && hasValue) {
            options.config = argv[++i];
        } else if (arg == "--history" && hasValue) {
            options.history = argv[++i];
        } else if (arg == "--no-history") {
            options.noHistory = true;
        } else if (arg == "--stats") {
            options.stats = true;
        } else if (arg == "--export-csv" && hasValue) {
            options.exportCsv = argv[++i];
        } else if (arg == "--report" && hasValue) {
            options.report = argv[++i];
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--timing") {
            options.window.timing = true;
        } else if (arg == "--autopilot") {
            options.autopilot = true;
        } else if (arg == "--par") {
            options.printPar = true;
        } else if (arg == "--compute-par") {
            options.computePar = true;
        } else if (arg == "--play-par" && hasValue) {
            const std::string text = argv[++i];
            const std::optional<int> value = sandbox::parseNumber<int>(text);
            if (!value || *value < 1 || *value > static_cast<int>(sandbox::packPars().size())) {
                std::fprintf(stderr, "freeplay: --play-par takes a pack round from 1 to %d, not \"%s\"\n",
                             static_cast<int>(sandbox::packPars().size()), text.c_str());
                return std::nullopt;
            }
            options.playPar = *value;
        } else if ((arg == "--rounds" || arg == "--frames" || arg == "--width" || arg == "--height") && hasValue) {
            const std::optional<int> value = positiveNumber(arg.c_str(), argv[++i]);
            if (!value) return std::nullopt;
            if (arg == "--rounds") options.rounds = value;
            if (arg == "--frames") options.window.frames = value;
            if (arg == "--width") options.window.width = *value;
            if (arg == "--height") options.window.height = *value;
        } else if (arg == "--screenshot" && hasValue) {
            options.window.screenshot = argv[++i];
        } else if (arg == "--script" && hasValue) {
            options.window.script = argv[++i];
        } else {
            std::fprintf(stderr, "freeplay: unknown or incomplete option \"%s\"\n%s", arg.c_str(), usage);
            return std::nullopt;
        }
    }
    if (options.rounds && !options.autopilot) {
        std::fprintf(stderr, "freeplay: --rounds needs --autopilot\n");
        return std::nullopt;
    }
    if (!options.window.screenshot.empty() && !options.window.frames) {
        std::fprintf(stderr, "freeplay: --screenshot needs --frames\n");
        return std::nullopt;
    }
    if (options.readsHistoryOnly() && options.noHistory) {
        std::fprintf(stderr,
                     "freeplay: --stats, --export-csv and --report read the history; --no-history leaves none\n");
        return std::nullopt;
    }
    if (options.playPar && (!options.headless || options.autopilot || options.rounds)) {
        std::fprintf(stderr, "freeplay: --play-par needs --headless and goes without --autopilot\n");
        return std::nullopt;
    }
    options.window.autopilot = options.autopilot;
    return options;
}

int playRounds(sandbox::Sandbox& sandbox, int rounds) {
    sandbox.onRoundEnd = [](const sandbox::RoundReport& report) {
        std::printf("%s\n", sandbox::describe(report).c_str());
        std::fflush(stdout);
    };
    sandbox.startTraining();
    sandbox.setAutopilot(true);
    while (sandbox.roundsEnded() < rounds) {
        sandbox.runFrame();
        if (sandbox.roundTicks() > autopilotGiveUpTicks) {
            std::printf("The autopilot gave up on round %d after %d seconds\n", sandbox.roundsEnded() + 1,
                        autopilotGiveUpSeconds);
            return 1;
        }
    }
    return 0;
}

void printLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

#if defined(QUELMARA_HISTORY)
// --stats, --export-csv and --report: read the history, write what was asked, no plugin.
int readHistory(sandbox::Sandbox& sandbox, const Options& options) {
    // The configuration file's session gap counts; its plugin lines are skipped unseen.
    sandbox.loadConfig();
    std::error_code missing;
    if (!std::filesystem::exists(options.history, missing)) {
        std::fprintf(stderr, "freeplay: there is no history at %s yet: no round has been recorded there\n",
                     options.history.string().c_str());
        return 1;
    }
    const std::unique_ptr<sandbox::HistoryDb> history = sandbox::HistoryDb::open(options.history, printLine);
    if (!history) return 1;
    const std::int64_t gapMs = sandbox::sessionGapMs(sandbox.host().console());
    if (options.stats) {
        for (const std::string& line : sandbox::statsLines(*history, gapMs)) printLine(line);
    }
    if (!options.exportCsv.empty()) {
        std::ofstream out(options.exportCsv, std::ios::binary);
        if (!out || !sandbox::exportCsv(*history, out)) {
            std::fprintf(stderr, "freeplay: cannot write %s\n", options.exportCsv.string().c_str());
            return 1;
        }
    }
    if (!options.report.empty()) {
        std::string error;
        if (!sandbox::writeReport(*history, gapMs, options.report, error)) {
            std::fprintf(stderr, "freeplay: cannot write the report %s: %s\n", options.report.string().c_str(),
                         error.c_str());
            return 1;
        }
    }
    return 0;
}
#endif

// Plays pack rounds 1 to `lastRow` by their stored par inputs; each must end on its par tick.
int playPar(sandbox::Sandbox& sandbox, int lastRow) {
    // The pack, played through once, at the difficulty par was found for.
    sandbox.runLine(fmt::format("{} 0; {} 0; {} {}", console_names::trainingMode, console_names::lockTraining,
                                console_names::difficulty, defaultDifficulty));
    sandbox.startTraining();
    sandbox.setAutopilot(false);
    std::optional<sandbox::RoundReport> ended;
    sandbox.onRoundEnd = [&ended](const sandbox::RoundReport& report) { ended = report; };
    for (int row = 0; row < lastRow; ++row) {
        const sandbox::PackPar& par = sandbox::packPars()[static_cast<std::size_t>(row)];
        ended.reset();
        for (int tick = 0; tick < par.ticks && !ended; ++tick) {
            sandbox.setInput(sandbox::inputAt(par.plan, tick));
            sandbox.runFrame();
        }
        if (!ended || ended->ticks != par.ticks || ended->packRound != row + 1) {
            std::printf("Pack round %d did not end on its par tick %d: %s\n", row + 1, par.ticks,
                        ended ? sandbox::describe(*ended).c_str() : "the round goes on");
            return 1;
        }
        std::printf("%s\n", sandbox::describe(*ended).c_str());
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = parseOptions(argc, argv);
    if (!options) return 2;

    if (options->printPar) {
        for (int row = 0; row < static_cast<int>(sandbox::packPars().size()); ++row) {
            std::printf("%s\n", sandbox::parLine(row).c_str());
        }
        return 0;
    }
    if (options->computePar) {
        const std::string text = sandbox::computeParData([](int rowsDone) {
            std::fprintf(stderr, "freeplay: par of %d of %d pack rounds found\n", rowsDone,
                         static_cast<int>(sandbox::packPars().size()));
        });
        std::fputs(text.c_str(), stdout);
        return 0;
    }

    // Par is played against the defaults: no configuration file is read or written.
    sandbox::Sandbox sandbox(options->playPar ? std::filesystem::path() : options->config);
#if defined(QUELMARA_HISTORY)
    sandbox::registerSessionGap(sandbox.commands());
    if (options->readsHistoryOnly()) return readHistory(sandbox, *options);
#else
    if (options->readsHistoryOnly()) {
        std::fprintf(stderr, "freeplay: this build keeps no history\n");
        return 2;
    }
#endif

    sandbox.host().console().setLogSink(printLine);
    if (!sandbox.loadPlugin(options->plugin)) return 1;
    if (!options->playPar) sandbox.loadConfig();

#if defined(QUELMARA_HISTORY)
    std::unique_ptr<sandbox::HistoryDb> history;
    if (!options->noHistory && !options->playPar) history = sandbox::HistoryDb::open(options->history, printLine);
    std::unique_ptr<sandbox::HistoryWriter> writer;
    std::unique_ptr<sandbox::ReplayCommand> playback;
    if (history) {
        writer = std::make_unique<sandbox::HistoryWriter>(sandbox, *history);
        playback = std::make_unique<sandbox::ReplayCommand>(sandbox, *history, writer.get());
    }
    options->window.history = history.get();
    options->window.playback = playback.get();
#endif

    // A clean exit saves the settings once, if any changed since the file was last written.
    auto saved = [&sandbox](int status) {
        const bool written = sandbox.host().saveConfigIfChanged();
        return status != 0 ? status : written ? 0 : 1;
    };
    if (options->playPar) return playPar(sandbox, *options->playPar);
    if (options->rounds) return saved(playRounds(sandbox, *options->rounds));

    const bool wantsWindow =
        options->window.frames || !options->window.screenshot.empty() || !options->window.script.empty();
#if defined(QUELMARA_WINDOW)
    if (!options->headless && (sandbox::displayAvailable() || wantsWindow)) {
        return saved(sandbox::runWindow(sandbox, options->window));
    }
#else
    if (wantsWindow) {
        std::fprintf(stderr, "freeplay: this build has no window; --frames, --screenshot and --script need one\n");
        return 2;
    }
#endif

    sandbox.setAutopilot(options->autopilot);
    sandbox.runLines(stdin);
    return saved(0);
}
