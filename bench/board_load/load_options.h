// quelmara-board-load's command line: how many clients for how long, at what pace, which faults,
// on which storage, and the figures to take beside the load.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace board_load {

struct LoadOptions {
    std::string storage = "sqlite";  // sqlite or postgresql (a private cluster this program starts)
    int clients = 16;
    double seconds = 10;
    double rate = 0;              // submissions a second in all, paced; 0: each client as fast as it can
    int forgedEvery = 5;          // every Nth submission of a client is a forgery
    bool newConnections = false;  // a connection for each submission, not one kept open
    int workers = 0;              // the server's --workers (0: its default, one per core)
    int servers = 1;              // 2: two servers on one PostgreSQL, the clients taking turns
    bool killServer = false;
    bool killWorker = false;
    bool restartPostgres = false;
    double readSeconds = 0;  // after the load: GET /api/boards/pack for this long
    int readers = 8;
    long long fill = 0;            // runs put straight into the store before the server starts
    std::filesystem::path board;   // the quelmara-board program
    std::filesystem::path folder;  // scratch room (a new folder in TMPDIR where not given)
};

struct ParsedLoadOptions {
    LoadOptions options;
    std::optional<int> exitCode;  // --help or a wrong command line (CLI11 has said why)
};
ParsedLoadOptions parseLoadOptions(int argc, char** argv, const std::filesystem::path& defaultBoard);

}  // namespace board_load
