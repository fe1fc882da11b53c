#include "board_options.h"

#include <CLI/CLI.hpp>

namespace board {

ParsedOptions parseBoardOptions(int argc, char** argv, const std::filesystem::path& defaultPlugin) {
    ParsedOptions parsed;
    BoardOptions& o = parsed.options;
    o.plugin = defaultPlugin;
    CLI::App app("quelmara-board: a leaderboard that verifies every submitted run through the plugin",
                 "quelmara-board");
    app.add_option("--listen", o.listen, "The address to listen on")->capture_default_str();
    app.add_option("--port", o.port, "The port to listen on (0: any free one)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--db", o.db, "The board's storage: sqlite:PATH or postgresql://...")->capture_default_str();
    app.add_option("--db-connections", o.dbConnections,
                   "Connections to PostgreSQL, each serving one request at a time (0: one per HTTP thread)")
        ->check(CLI::Range(0, 1000))
        ->capture_default_str();
    app.add_option("--workers", o.workers, "Verifying worker processes (0: one per core)")
        ->check(CLI::Range(0, 256))
        ->capture_default_str();
    app.add_option("--verify-ms", o.verifyMs, "The time a worker has to verify one run, in ms")
        ->check(CLI::Range(1, 600000))
        ->capture_default_str();
    app.add_option("--worker-memory-mb", o.workerMemoryMb, "A worker's address space bound, in MiB")
        ->check(CLI::Range(16, 65536))
        ->capture_default_str();
    app.add_option("--max-body-bytes", o.limits.bodyBytes, "The largest request body")
        ->check(CLI::Range(std::size_t{64}, std::size_t{64} * 1024 * 1024))
        ->capture_default_str();
    app.add_option("--runs-per-hour", o.limits.runsPerKeyHour, "Runs one key may submit an hour")
        ->check(CLI::Range(1.0, 1e9))
        ->capture_default_str();
    app.add_option("--address-runs-per-hour", o.limits.runsPerAddressHour, "Runs one address may submit an hour")
        ->check(CLI::Range(1.0, 1e9))
        ->capture_default_str();
    app.add_option("--players-per-hour", o.limits.playersPerAddressHour, "Players one address may register an hour")
        ->check(CLI::Range(1.0, 1e9))
        ->capture_default_str();
    app.add_option("--site", o.site, "The page's folder (build/web/page) to serve at / (default: none)");
    app.add_option("--allow-origin", o.allowedOrigins,
                   "An origin (https://host, or null for a page opened from the disk) whose pages may call the "
                   "API; repeatable (default: none, the page served here is the same origin)")
        ->type_size(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--plugin", o.plugin, "The plugin library the workers verify runs with")->capture_default_str();
    app.add_flag("--verify-worker", o.verifyWorker, "Serve as a verifying worker (the server starts these)")->group("");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        parsed.exitCode = app.exit(error);
    }
    return parsed;
}

}  // namespace board
