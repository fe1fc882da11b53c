// quelmara-board: the board server, or (--verify-worker) one of its verifying workers.
#include "board_api.h"
#include "board_options.h"
#include "cross_origin.h"
#include "open_store.h"
#include "program_files.h"
#include "site_files.h"
#include "verify_worker.h"
#include "worker_pool.h"

#include <httplib.h>
#include <signal.h>

#include <cstdio>
#include <thread>

namespace {

// The page's folder where one is given: where it is not there, the server goes on without it.
void servePage(httplib::Server& server, const std::filesystem::path& site) {
    if (site.empty()) return;
    if (const host::Expected<> served = board::serveSite(server, site); !served) {
        std::fprintf(stderr, "quelmara-board: %s\n", served.error().message.c_str());
    }
}

// Requests wait for a worker on a thread of their own: twice the workers' threads (at least
// cpp-httplib's own count) let the other half read requests, reach the storage and answer
// meanwhile.
std::size_t httpThreads(int workers) {
    return static_cast<std::size_t>(std::max(2 * workers, static_cast<int>(CPPHTTPLIB_THREAD_POOL_COUNT)));
}

// The workers load the plugin while the storage is opened.
int serve(const board::BoardOptions& options, const std::filesystem::path& program) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    board::WorkerPool pool({program, options.plugin, options.workers > 0 ? options.workers : cores,
                            std::chrono::milliseconds(options.verifyMs), std::chrono::milliseconds(60000),
                            static_cast<std::size_t>(options.workerMemoryMb) * 1024 * 1024});
    host::Expected<> started;
    host::Expected<std::vector<std::unique_ptr<board::BoardStore>>> opened;
    {
        const std::jthread starting([&pool, &started] { started = pool.start(); });
        const auto threads = static_cast<int>(httpThreads(pool.size()));
        opened = board::openStores(options.db, options.dbConnections > 0 ? options.dbConnections : threads);
    }
    for (const host::Failure* failure : {opened ? nullptr : &opened.error(), started ? nullptr : &started.error()}) {
        if (failure) {
            std::fprintf(stderr, "quelmara-board: %s\n", failure->message.c_str());
            return 1;
        }
    }
    board::StorePool stores(std::move(*opened));
    board::BoardApi api(stores, pool, options.limits);
    const board::CrossOrigin origins(options.allowedOrigins);
    httplib::Server server;
    // cpp-httplib owns the queue it is given.
    server.new_task_queue = [threads = httpThreads(pool.size())] {
        return std::make_unique<httplib::ThreadPool>(threads).release();
    };
    api.serveOn(server);
    origins.serveOn(server);
    servePage(server, options.site);
    const int port = options.port == 0 ? server.bind_to_any_port(options.listen)
                                       : (server.bind_to_port(options.listen, options.port) ? options.port : -1);
    if (port < 0) {
        std::fprintf(stderr, "quelmara-board: cannot listen on %s port %d\n", options.listen.c_str(), options.port);
        return 1;
    }
    std::printf("quelmara-board: listening on http://%s:%d/\n", options.listen.c_str(), port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path program = sandbox::runningProgramFile(argv[0]);
    const board::ParsedOptions parsed = board::parseBoardOptions(
        argc, argv, sandbox::libraryBesideProgram(program.parent_path(), QUELMARA_DEFAULT_PLUGIN));
    if (parsed.exitCode) return *parsed.exitCode;
    if (parsed.options.verifyWorker) return board::runVerifyWorker(parsed.options.plugin);
    ::signal(SIGPIPE, SIG_IGN);
    return serve(parsed.options, program);
}
