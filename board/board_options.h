// quelmara-board's command line.
#pragma once

#include "board_api.h"
#include "worker_pool.h"

#include "failure.h"

#include <filesystem>
#include <string>
#include <vector>

namespace board {

struct BoardOptions {
    std::string listen = "127.0.0.1";
    int port = 8737;  // 0: any free port (the line it prints names it)
    std::string db = "sqlite:quelmara-board.db";
    int dbConnections = 0;  // PostgreSQL's; 0: one per HTTP thread (SQLite has one)
    int workers = 0;        // 0: one per core
    int verifyMs = 10000;
    int workerMemoryMb = 2048;
    Limits limits;
    std::filesystem::path site;               // the page's folder served at /; empty: none
    std::vector<std::string> allowedOrigins;  // other origins whose pages may call the API
    // The worker's mode (started by the server itself).
    bool verifyWorker = false;
    std::filesystem::path plugin;
};

// The options, or nullopt with the exit code where the command line said to stop (--help) or
// was wrong (CLI11 has printed why).
struct ParsedOptions {
    BoardOptions options;
    std::optional<int> exitCode;
};
ParsedOptions parseBoardOptions(int argc, char** argv, const std::filesystem::path& defaultPlugin);

}  // namespace board
