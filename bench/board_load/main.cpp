// quelmara-board-load: K clients submitting valid and forged runs to quelmara-board for T
// seconds, on SQLite or a private PostgreSQL, with faults made while they do (kill -9 of the
// server or of a worker, a PostgreSQL restart); then the figures, and the checks that no forgery
// was listed and every success is on the board once. docs/board.md, "Load and faults".
#include "load_options.h"
#include "load_run.h"

#include "program_files.h"

#include <signal.h>

int main(int argc, char** argv) {
    const std::filesystem::path program = sandbox::runningProgramFile(argv[0]);
    const board_load::ParsedLoadOptions parsed =
        board_load::parseLoadOptions(argc, argv, program.parent_path() / "quelmara-board");
    if (parsed.exitCode) return *parsed.exitCode;
    ::signal(SIGPIPE, SIG_IGN);
    board_load::LoadRun run(parsed.options);
    return run.run();
}
