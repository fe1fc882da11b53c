/*
 * Turns the command line into a LoadOptions by binding each option to a field of the struct, so a
 * field's initial value is the default where an option is left out. Ranges are checked option by
 * option while parsing, and rules that join two options once parsing is over. The caller gets
 * either options to run with or an exit code to leave with.
 */
#include "load_options.h"

#include <CLI/CLI.hpp>

namespace board_load {

namespace {

// The faults are independent flags, so one run can make several. What --restart-postgres needs of
// the storage is checked after parsing, when both values are final.
void addFaults(CLI::App& app, LoadOptions& o) {
    app.add_flag("--kill-server", o.killServer, "kill -9 a server while it runs, and start it again on its database");
    app.add_flag("--kill-worker", o.killWorker, "kill -9 one of a server's verifying workers while it runs");
    app.add_flag("--restart-postgres", o.restartPostgres, "pg_ctl restart the PostgreSQL while it runs");
}

}  // namespace

ParsedLoadOptions parseLoadOptions(int argc, char** argv, const std::filesystem::path& defaultBoard) {
    ParsedLoadOptions parsed;
    LoadOptions& o = parsed.options;
    o.board = defaultBoard;
    CLI::App app("quelmara-board-load: clients and faults against quelmara-board on 127.0.0.1, then checks",
                 "quelmara-board-load");
    // LoadRun::storage() takes whatever is not "sqlite" for PostgreSQL, so a misspelt name has to
    // be stopped here.
    app.add_option("--storage", o.storage, "sqlite, or postgresql (a private PostgreSQL 15 started as postgres)")
        ->check(CLI::IsMember({"sqlite", "postgresql"}))
        ->capture_default_str();
    app.add_option("--clients", o.clients, "Concurrent clients")->check(CLI::Range(1, 1024))->capture_default_str();
    app.add_option("--seconds", o.seconds, "How long they submit")
        ->check(CLI::Range(0.1, 86400.0))
        ->capture_default_str();
    app.add_option("--rate", o.rate, "Submissions a second in all, paced (0: as fast as the server answers)")
        ->check(CLI::Range(0.0, 1e6))
        ->capture_default_str();
    // At least 2, since with 1 each submission would be a forgery and LoadRun::checks() would fail
    // for want of a verified run.
    app.add_option("--forged-every", o.forgedEvery, "Every Nth submission is a forgery")
        ->check(CLI::Range(2, 1000))
        ->capture_default_str();
    app.add_option("--workers", o.workers, "The server's --workers (0: one per core)")
        ->check(CLI::Range(0, 256))
        ->capture_default_str();
    app.add_option("--servers", o.servers, "Servers on the one database (2 needs postgresql)")
        ->check(CLI::Range(1, 2))
        ->capture_default_str();
    app.add_flag("--new-connections", o.newConnections,
                 "A new connection for each submission (default: each client keeps one open to each server)");
    addFaults(app, o);
    app.add_option("--read-seconds", o.readSeconds, "After the load, read the pack's board for this long")
        ->check(CLI::Range(0.0, 3600.0));
    app.add_option("--readers", o.readers, "Concurrent readers")->check(CLI::Range(1, 1024))->capture_default_str();
    app.add_option("--fill", o.fill, "Runs put straight into the store first (for the start-up figure)")
        ->check(CLI::Range(0LL, 100000000LL));
    // The default shown in the help is captured here, so o.board must already hold defaultBoard.
    app.add_option("--board", o.board, "The quelmara-board program")->capture_default_str();
    app.add_option("--folder", o.folder, "Scratch folder (default: a new one in TMPDIR, removed at the end)");
    try {
        app.parse(argc, argv);
        // Thrown inside the try so that it ends like CLI11's own errors. As storage defaults to
        // sqlite, "--servers 2" alone is refused.
        if (o.servers == 2 && o.storage != "postgresql")
            throw CLI::ValidationError("--servers 2 needs --storage postgresql");
        if (o.restartPostgres && o.storage != "postgresql") {
            throw CLI::ValidationError("--restart-postgres needs --storage postgresql");
        }
    } catch (const CLI::ParseError& error) {
        // --help arrives here too, with code 0, so the caller must test whether exitCode is set
        // and not its value.
        parsed.exitCode = app.exit(error);
    }
    return parsed;
}

}  // namespace board_load
