// The browser build's board transport (the page's fetch) in a page the board server itself serves,
// with the checks of board_transport_checks.h: nothing is called back while the page's code runs,
// finish() returns at once, and every answer comes from the browser's event loop, after which the
// page prints the checks and a last line "board transport page: N failed".
//   arguments: the board's address (the page's origin), an address on a port that refuses
#include "board_transport.h"
#include "board_transport_checks.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

using board_checks::check;

// What the page keeps once main has returned: the callbacks come afterwards.
struct PageRun {
    std::unique_ptr<sandbox::BoardTransport> board;
    std::unique_ptr<sandbox::BoardTransport> refusing;
    std::string refusedLine;
    board_checks::BoardChecks checks{[] { endOnceAnswered(); }};

    static void endOnceAnswered();
};

std::unique_ptr<PageRun> run;

void PageRun::endOnceAnswered() {
    if (run->checks.answered() < board_checks::BoardChecks::requests || !run->checks.refusedAnswered()) return;
    check(run->board->pending() == 0 && run->refusing->pending() == 0, "nothing pending once all are answered");
    run->checks.checkAnswers();
    run->checks.checkRefused(run->refusedLine);
    std::printf("board transport page: %d failed\n", board_checks::failed);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("board transport page: usage: board_transport_check BOARD REFUSING-ADDRESS\n");
        return 2;
    }
    auto board = sandbox::makeBoardTransport(argv[1]);
    auto refusing = sandbox::makeBoardTransport(argv[2]);
    check(board && refusing, "transports for the board and for the refusing port");
    if (!board || !refusing) {
        std::printf("board transport page: 1 failed\n");
        return 1;
    }
    run = std::make_unique<PageRun>();
    run->board = std::move(*board);
    run->refusing = std::move(*refusing);
    run->refusedLine = "board " + std::string(argv[2]) + ": cannot connect (or it does not let this page's origin in)";
    run->checks.send(*run->board);
    run->checks.sendRefused(*run->refusing);
    run->board->poll();
    run->board->finish();
    check(run->board->pending() == 3 && run->checks.answered() == 0,
          "send(), poll() and finish() return at once, nothing called back yet");
    return 0;
}
