// freeplay's main in the browser build. Headless (node runs it so in the tests) it is the
// desktop's program. The page's window is started as the desktop's is, but the browser owns the
// frame loop, so the window runs on after main returns: what it uses (the sandbox, the recording,
// the options) is made once here and lasts as long as the page. The page never tells the program
// that it ends: the settings and the history are written as they change instead (the window
// writes them through).
#include "board_setup.h"
#include "console.h"
#include "history_readouts.h"
#include "options.h"
#include "print_line.h"
#include "program.h"
#include "recording.h"
#include "sandbox.h"
#include "window_mode.h"

#include <emscripten.h>

#include <cstddef>
#include <memory>
#include <variant>

namespace {

// Everything the page's window uses, made once.
struct Page {
    freeplay::Options options;
    sandbox::Sandbox sandbox;
    std::unique_ptr<freeplay::Recording> recording;
    std::unique_ptr<sandbox::BoardCommands> board;  // after the recording: goes before it

    explicit Page(freeplay::Options chosen) : options(std::move(chosen)), sandbox(options.config) {}
};

// A step on the page's way to its first frame, for bench/page_load.mjs.
EM_JS(void, mark, (const char* step), {
    if (globalThis.performance && performance.mark) performance.mark('quelmara-' + UTF8ToString(step));
});

int start(int argc, char** argv) {
    mark("main");
    std::variant<freeplay::Options, int> parsed = freeplay::parseOptions(argc, argv);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    const freeplay::Options& chosen = std::get<freeplay::Options>(parsed);
    const bool wantsPage = !chosen.headless && !chosen.readsHistoryOnly() && !chosen.rounds && !chosen.playPar &&
                           !chosen.printPar && !chosen.computePar && !chosen.verifyRun;
    if (!wantsPage) return freeplay::runProgram(argc, argv);
    // Kept for the page's lifetime: the window's loop goes on using it after main returns.
    static auto page = std::make_unique<Page>(std::get<freeplay::Options>(std::move(parsed)));
    sandbox::Sandbox& sandbox = page->sandbox;
    freeplay::registerHistoryVariables(sandbox);
    freeplay::registerBoardVariables(sandbox);
    sandbox.host().console().setLogSink(freeplay::printLine);
    if (!sandbox.loadPlugin(page->options.plugin)) return 1;
    sandbox.loadConfig();
    mark("plugin");
    // The page has no terminal: each round's line goes to the console (the console window, and the
    // browser's console through the log sink), as --rounds prints it on the desktop.
    // The page keeps the files at once, so that a reload right after a round keeps it (pre.js).
    sandbox.onRoundEnd = [&sandbox](const sandbox::RoundReport& report) {
        sandbox.host().console().log(sandbox::describe(report));
        EM_ASM({
            if (Module.quelmaraRoundEnded) Module.quelmaraRoundEnded();
        });
    };
    page->recording = std::make_unique<freeplay::Recording>(sandbox, page->options);
    page->board = freeplay::startBoard(sandbox, page->options, *page->recording);
    mark("history");
    return freeplay::runWindowIfWanted(sandbox, page->options, *page->recording, page->board.get()).value_or(1);
}

}  // namespace

int main(int argc, char** argv) { return freeplay::runGuarded(start, argc, argv); }

// The longest console line the page hands in: it refuses a longer one before copying it into the
// program's memory (sandbox/page/page.js).
extern "C" EMSCRIPTEN_KEEPALIVE std::size_t quelmara_console_line_limit() { return host::Console::maxLineBytes; }
