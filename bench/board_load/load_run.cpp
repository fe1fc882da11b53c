/*
 * Drives one whole load: run() has prepare() set up the storage and the servers, load() set the
 * clients and faults on them, then report() and checks() work from the clients' merged tally.
 * load() and checks() use the first of servers_, so prepare() must have succeeded before them.
 * Set-up errors come back as host::Expected and end the run at once, while faults and checks that
 * go wrong are gathered in a list, so the figures are still printed. Only run() turns either into
 * FAIL lines and an exit code.
 */
#include "load_run.h"

#include "board_checks.h"
#include "board_reads.h"
#include "fault_driver.h"
#include "load_client.h"

#include <fmt/format.h>

#include <cstdio>
#include <thread>

namespace board_load {

namespace {

// Flushed line by line, so that progress shows at once even where the output is a pipe or a file.
void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The order is fixed here, whatever the order of the flags on the command line. No flag gives an
// empty list, and load() then makes no FaultDriver.
std::vector<Fault> faultsOf(const LoadOptions& options) {
    std::vector<Fault> faults;
    if (options.killServer) faults.push_back(Fault::killServer);
    if (options.killWorker) faults.push_back(Fault::killWorker);
    if (options.restartPostgres) faults.push_back(Fault::restartPostgres);
    return faults;
}

double secondsSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

LoadRun::LoadRun(LoadOptions options) : options_(std::move(options)) {}

// Members would be destroyed only after this body, too late for removing the folder, so they are
// let go by hand. Servers go first as they use the database, then the load's own connection, then
// the PostgreSQL under both.
LoadRun::~LoadRun() {
    servers_.clear();
    database_.reset();
    postgres_.reset();
    // A folder given with --folder is kept, with what the run left in it.
    if (ownFolder_) {
        std::error_code ignored;
        std::filesystem::remove_all(options_.folder, ignored);
    }
}

std::vector<int> LoadRun::ports() const {
    std::vector<int> ports;
    ports.reserve(servers_.size());
    for (const auto& server : servers_) ports.push_back(server->port());
    return ports;
}

host::Expected<std::string> LoadRun::storage() {
    if (options_.folder.empty()) {
        // mkdtemp writes the name it chose over the X's, so the string must be modifiable and
        // holds the real path afterwards.
        std::string name = (std::filesystem::temp_directory_path() / "quelmara-board-load-XXXXXX").string();
        if (!::mkdtemp(name.data())) return host::failure("cannot make a scratch folder in " + name);
        options_.folder = name;
        ownFolder_ = true;
    }
    std::filesystem::create_directories(options_.folder);
    if (options_.storage == "sqlite") return "sqlite:" + (options_.folder / "board.db").string();
    // Kept in the member before start(), so the destructor clears up after a start that fails
    // half-way.
    postgres_ = std::make_unique<PrivatePostgres>();
    if (host::Expected<> started = postgres_->start(); !started) return tl::unexpected(started.error());
    return postgres_->database("board");
}

host::Expected<> LoadRun::startServers(const std::string& db) {
    // The hourly limits are set to 1e9 so that they do not hold back a load that comes from one
    // address.
    std::vector<std::string> arguments = {
        "--db", db, "--runs-per-hour", "1e9", "--address-runs-per-hour", "1e9", "--players-per-hour", "1e9"};
    if (options_.workers > 0) arguments.insert(arguments.end(), {"--workers", std::to_string(options_.workers)});
    for (int i = 0; i < options_.servers; ++i) {
        const host::Expected<int> port = freePort();
        if (!port) return tl::unexpected(port.error());
        // Added before it is started, so that a server that fails to start is still owned, and let
        // go, by this object.
        servers_.push_back(std::make_unique<BoardProcess>(options_.board, arguments, options_.folder, *port));
        if (host::Expected<> started = servers_.back()->start(); !started) return started;
        // The count is divided by 1000 to give milliseconds: 250000 prints as 250 ms.
        say(fmt::format("start-up: {:.0f} ms from exec to the listening line (server {}, port {})",
                        static_cast<double>(servers_.back()->startUp().count()) / 1000, i + 1, *port));
    }
    return {};
}

}  // namespace board_load

namespace board_load {

// Builds all the clients before the clock starts, runs each on its own thread, and merges their
// tallies after the threads have ended. Each client keeps its own tally, so counting needs no
// lock.
Tally LoadRun::load(std::vector<std::string>& failures) {
    // Declared before the clients, which hold a reference to it, so it outlives them.
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<LoadClient>> clients;
    clients.reserve(static_cast<std::size_t>(options_.clients));
    for (int i = 0; i < options_.clients; ++i) {
        clients.push_back(std::make_unique<LoadClient>(
            ClientSettings{ports(), i, options_.clients, options_.forgedEvery, options_.rate, !options_.newConnections},
            stop));
    }
    const auto begun = std::chrono::steady_clock::now();
    const std::chrono::duration<double> span(options_.seconds);
    {
        std::vector<std::jthread> threads;
        threads.reserve(clients.size());
        // The threads refer to elements of `clients`, which must not grow or shrink while they
        // run.
        for (const auto& client : clients) threads.emplace_back([&client] { client->run(); });
        auto until = begun + std::chrono::duration_cast<std::chrono::steady_clock::duration>(span);
        if (const std::vector<Fault> faults = faultsOf(options_); !faults.empty()) {
            // postgres_ is null on sqlite. That is no trouble to restartPostgres, as
            // parseLoadOptions refuses that fault without postgresql.
            FaultDriver driver(faults, 1, *servers_.front(), postgres_.get());
            driver.run(span);
            events_ = driver.events();
            failures.insert(failures.end(), driver.failures().begin(), driver.failures().end());
            // The load goes on after the last fault as long as between two, however long that took.
            const auto between = span / static_cast<double>(faults.size() + 1);
            // With 10 s and one fault, `between` is 5 s. If the driver is done at 5 s the load
            // still ends at 10 s; if it is done at 8 s, the load goes on to 13 s.
            until = std::max(until, std::chrono::steady_clock::now() +
                                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(between));
        }
        std::this_thread::sleep_until(until);
        // Must be set before the block ends: the jthreads join there, and the clients run until
        // they see it.
        stop = true;
    }
    // Taken after the join, so the rate in report() also counts the time the last submissions took
    // to finish.
    loadSeconds_ = secondsSince(begun);
    Tally tally;
    for (const auto& client : clients) tally.add(client->tally());
    return tally;
}

void LoadRun::report(const Tally& tally) const {
    const auto verified = static_cast<double>(tally.successes.size());
    say(fmt::format("clients: {}, {:.1f} s{}", options_.clients, loadSeconds_,
                    options_.rate > 0 ? fmt::format(", paced at {} submissions a second", options_.rate) : ""));
    say(fmt::format("runs verified: {} ({:.0f} a second)", tally.successes.size(), verified / loadSeconds_));
    say(fmt::format("latency of valid runs: p50 {:.1f} ms, p99 {:.1f} ms", quantile(tally.latenciesMs, 0.5),
                    quantile(tally.latenciesMs, 0.99)));
    say(fmt::format("forged runs: {} refused, {} accepted", tally.forgedRefused, tally.forgedAccepted.size()));
    for (const auto& [kind, count] : tally.errors) say(fmt::format("error: {} × {}", count, kind));
    for (const std::string& event : events_) say("fault: " + event);
}

// Accepted forgeries are failures as they stand, so the list starts as a copy of them.
std::vector<std::string> LoadRun::checks(const Tally& tally) {
    std::vector<std::string> failures = tally.forgedAccepted;
    // Without this, a load in which nothing succeeded would leave the check of stored runs with
    // nothing to look at, and could pass.
    if (tally.successes.empty()) failures.emplace_back("no run was verified");
    const std::vector<std::string> stored = successesStoredOnce(tally, *database_, servers_.front()->port());
    failures.insert(failures.end(), stored.begin(), stored.end());
    if (servers_.size() > 1) {
        const std::vector<std::string> alike = boardsAlike(ports());
        failures.insert(failures.end(), alike.begin(), alike.end());
    }
    return failures;
}

// The order matters: the storage gives the URL, the database is opened and filled through it, and
// only then do the servers start, so their start-up time is measured on a filled board.
host::Expected<> LoadRun::prepare() {
    const host::Expected<std::string> db = storage();
    if (!db) return tl::unexpected(db.error());
    host::Expected<std::unique_ptr<BoardDatabase>> database = BoardDatabase::open(*db);
    if (!database) return tl::unexpected(database.error());
    database_ = std::move(*database);
    if (options_.fill > 0) {
        const auto begun = std::chrono::steady_clock::now();
        // The second argument is a hundredth of the fill but at least 1: 100000 runs pass 1000,
        // and 50 runs pass 1 where the division gives 0.
        if (host::Expected<> filled = database_->fill(options_.fill, std::max(1LL, options_.fill / 100)); !filled) {
            return filled;
        }
        say(fmt::format("filled: {} runs in {:.1f} s", options_.fill, secondsSince(begun)));
    }
    return startServers(*db);
}

int LoadRun::run() {
    if (options_.storage == "postgresql") {
        // Asked before anything is made, so a machine without PostgreSQL gives unavailableExit, a
        // skip, and not the 1 of a failed prepare().
        if (const std::optional<std::string> why = PrivatePostgres::unavailable()) {
            say("quelmara-board-load: PostgreSQL not tested: " + *why);
            return unavailableExit;
        }
    }
    if (host::Expected<> ready = prepare(); !ready) {
        say("FAIL: " + ready.error().message);
        return 1;
    }
    std::vector<std::string> failures;
    const Tally tally = load(failures);
    report(tally);
    const std::vector<std::string> broken = checks(tally);
    failures.insert(failures.end(), broken.begin(), broken.end());
    // These figures are only printed: a failed read is counted in the line but does not change the
    // exit code.
    if (options_.readSeconds > 0) {
        const ReadFigures reads =
            readBoards(ports(), options_.readers, std::chrono::duration<double>(options_.readSeconds));
        say(fmt::format("board reads: {:.0f} a second, p50 {:.2f} ms, p99 {:.2f} ms, {} failed ({} readers)",
                        reads.perSecond, reads.p50Ms, reads.p99Ms, reads.failed, options_.readers));
    }
    for (const std::string& failure : failures) say("FAIL: " + failure);
    return failures.empty() ? 0 : 1;
}

}  // namespace board_load
