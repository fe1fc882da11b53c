/*
 * Measures how fast the servers answer reads of the pack's board. readBoards starts one thread per
 * reader, each looping in read() until a common end time, then merges their tallies into one set
 * of figures. A thread writes only to its own ReaderTally, so no lock is needed, and the tallies
 * are read after the threads have joined.
 */
#include "board_reads.h"

#include "tally.h"

#include "console_names.h"

#include <fmt/format.h>
#include <httplib.h>

#include <thread>

namespace board_load {

namespace {

struct ReaderTally {
    std::vector<double> latenciesMs;
    std::int64_t failed = 0;
};

// A reader keeps its connection open between reads, as a browser does.
void read(int port, std::chrono::steady_clock::time_point until, ReaderTally& tally) {
    const std::string path = fmt::format("/api/boards/pack?difficulty={}", defaultDifficulty);
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(std::chrono::minutes(2));
    // The time is checked only between reads, so one begun just before the end is still finished
    // and counted.
    while (std::chrono::steady_clock::now() < until) {
        const auto sent = std::chrono::steady_clock::now();
        const httplib::Result answer = client.Get(path);
        if (answer && answer->status == 200) {
            tally.latenciesMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
        } else {
            ++tally.failed;
        }
    }
}

}  // namespace

ReadFigures readBoards(const std::vector<int>& ports, int readers, std::chrono::duration<double> span) {
    std::vector<ReaderTally> tallies(static_cast<std::size_t>(readers));
    const auto begun = std::chrono::steady_clock::now();
    const auto until = begun + std::chrono::duration_cast<std::chrono::steady_clock::duration>(span);
    {
        std::vector<std::jthread> threads;
        threads.reserve(tallies.size());
        for (std::size_t i = 0; i < tallies.size(); ++i) {
            // A reader stays with one server: of 5 readers on 2 ports, 0, 2 and 4 take the first.
            // i is captured by value because the loop goes on changing it.
            threads.emplace_back([&, i] { read(ports[i % ports.size()], until, tallies[i]); });
        }
    }
    // Taken after the jthreads joined at the end of the block, so the rate is over the real time,
    // late reads included. Failed reads do not count towards it.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    ReadFigures figures;
    std::vector<double> latencies;
    for (const ReaderTally& tally : tallies) {
        latencies.insert(latencies.end(), tally.latenciesMs.begin(), tally.latenciesMs.end());
        figures.failed += tally.failed;
    }
    figures.perSecond = static_cast<double>(latencies.size()) / seconds;
    figures.p50Ms = quantile(latencies, 0.5);
    figures.p99Ms = quantile(latencies, 0.99);
    return figures;
}

}  // namespace board_load
