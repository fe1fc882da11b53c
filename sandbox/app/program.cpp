// freeplay's program, whatever its main: plays the training without the game. The plugin library is loaded into the
// simulated host, which stands in freeplay with a car and a ball and runs 120 frames to a second
// of game time. The options are in options.cpp (`freeplay --help` lists them), each mode in a
// file of its own.
//
// With a display (and without --headless) it opens a window. Headless, console lines come from
// standard input (';' separates commands, '#' starts a comment) and every console line goes to
// standard output.
#include "program.h"
#include "autopilot_rounds.h"
#include "board_setup.h"
#include "history_readouts.h"
#include "options.h"
#include "par_modes.h"
#include "path_text.h"
#include "print_line.h"
#include "recording.h"
#include "sandbox.h"
#include "stop_request.h"
#include "user_files.h"
#include "verify_mode.h"
#include "window_mode.h"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <variant>

namespace freeplay {

int runProgram(int argc, char** argv) {
    const std::variant<freeplay::Options, int> parsed = freeplay::parseOptions(argc, argv);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    const freeplay::Options& options = std::get<freeplay::Options>(parsed);
    if (options.window.needsWindow() && !freeplay::windowBuilt()) {
        std::fprintf(stderr, "freeplay: this build has no window; --frames, --screenshot and --script need one\n");
        return freeplay::usageErrorStatus;
    }

    if (options.printPar) return freeplay::printPackPars();
    if (options.computePar) return freeplay::computePackPars();
    if (options.verifyRun) return freeplay::verifyRun(options);

    // Par is played against the defaults: no configuration file is read or written.
    sandbox::Sandbox sandbox(options.playPar ? std::filesystem::path() : options.config);
    freeplay::registerHistoryVariables(sandbox);
    freeplay::registerBoardVariables(sandbox);
    if (options.readsHistoryOnly()) return freeplay::readHistory(sandbox, options);

    sandbox.host().console().setLogSink(freeplay::printLine);
    if (!sandbox.loadPlugin(options.plugin)) return 1;
    if (!options.playPar) {
        if (options.configInWorkingFolder) {
            freeplay::printLine(fmt::format("Settings: {}; they are kept in {} in the working folder",
                                            freeplay::noDefaultConfig, sandbox::utf8Text(options.config)));
        }
        // Saved at the exit, if not before: the program's folder made the player's alone first.
        sandbox::keepProgramFolderPrivate(options.config.parent_path());
        sandbox.loadConfig();
    }
    freeplay::Recording recording(sandbox, options);
    // Par is played without the player's settings, so without their board.
    const std::unique_ptr<sandbox::BoardCommands> board =
        options.playPar ? nullptr : freeplay::startBoard(sandbox, options, recording);

    // A clean exit ends a playback, waits for the history and saves the settings once, if any
    // changed since the file was last written. Each that fails makes the exit status 1.
    auto saved = [&sandbox, &recording](int status) {
        const bool recorded = recording.finish();
        const bool written = sandbox.host().saveConfigIfChanged();
        return status != 0 ? status : recorded && written ? 0 : 1;
    };
    if (options.playPar) return freeplay::playPackPars(sandbox, *options.playPar);
    if (options.rounds) {
        freeplay::catchStopRequests();
        return saved(freeplay::playAutopilotRounds(sandbox, *options.rounds));
    }
    if (const std::optional<int> status = freeplay::runWindowIfWanted(sandbox, options, recording, board.get())) {
        return saved(*status);
    }

    sandbox.setAutopilot(options.autopilot);
    freeplay::catchStopRequests();
    sandbox.stopAsked = freeplay::stopRequested;
    sandbox.runLines(stdin);
    return saved(0);
}

int runGuarded(int (*run)(int argc, char** argv), int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "freeplay: stopped: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "freeplay: stopped by an unknown failure\n");
    }
    return 1;
}

}  // namespace freeplay
