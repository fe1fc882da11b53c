// The browser build's board transport (the page's fetch) in a page the board server itself serves,
// with the checks of board_transport_checks.h: nothing is called back while the page's code runs,
// finish() returns at once, and every answer comes from the browser's event loop, after which the
// page prints the checks and a last line "board transport page: N failed".
//   arguments: the board's address (the page's origin), an address on a port that refuses, and
//   one on a port that takes connections and never answers
#include "board_transport.h"
#include "board_transport_checks.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

using board_checks::check;
using Unanswered = board_checks::BoardChecks::Unanswered;

// What the page keeps once main has returned: the callbacks come afterwards.
struct PageRun {
    std::unique_ptr<sandbox::BoardTransport> board;
    std::unique_ptr<sandbox::BoardTransport> refusing;
    std::unique_ptr<sandbox::BoardTransport> silent;
    std::string refusingAddress;
    std::string silentAddress;
    board_checks::BoardChecks checks{[] { endOnceAnswered(); }};

    static void endOnceAnswered();
};

std::unique_ptr<PageRun> run;

void PageRun::endOnceAnswered() {
    board_checks::BoardChecks& checks = run->checks;
    if (checks.answered() < board_checks::BoardChecks::requests || !checks.calledBack(Unanswered::Refused) ||
        !checks.calledBack(Unanswered::Silent)) {
        return;
    }
    check(run->board->pending() == 0 && run->refusing->pending() == 0 && run->silent->pending() == 0,
          "nothing pending once all are answered");
    checks.checkAnswers();
    checks.checkFailure(Unanswered::Refused, "board " + run->refusingAddress +
                                                 ": cannot connect (or it does not let this page's origin in)");
    checks.checkFailure(Unanswered::Silent, "board " + run->silentAddress + ": no answer in time");
    std::printf("board transport page: %d failed\n", board_checks::failed);
}

// The transport for `address`, or null, saying so.
std::unique_ptr<sandbox::BoardTransport> transportFor(const std::string& address) {
    host::Expected<std::unique_ptr<sandbox::BoardTransport>> made = sandbox::makeBoardTransport(address);
    check(made.has_value(), "a transport for " + address);
    return made ? std::move(*made) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::printf("board transport page: usage: board_transport_check BOARD REFUSING SILENT\n");
        return 2;
    }
    run = std::make_unique<PageRun>();
    run->board = transportFor(argv[1]);
    run->refusing = transportFor(argv[2]);
    run->silent = transportFor(argv[3]);
    if (!run->board || !run->refusing || !run->silent) {
        std::printf("board transport page: %d failed\n", board_checks::failed);
        return 1;
    }
    run->refusingAddress = argv[2];
    run->silentAddress = argv[3];
    run->checks.sendUnanswered(*run->silent, Unanswered::Silent);
    run->checks.sendUnanswered(*run->refusing, Unanswered::Refused);
    run->checks.send(*run->board);
    run->board->poll();
    run->board->finish();
    check(run->board->pending() == 3 && run->silent->pending() == 1 && run->checks.answered() == 0,
          "send(), poll() and finish() return at once, nothing called back yet");
    return 0;
}
