// The read-outs of a history of 1,000,000 rounds, side by side in one run:
//
//   History/StatsAt1M    `freeplay --stats` on it, the whole program run
//   History/ReportAt1M   `freeplay --report FILE.png`
//   History/CsvAt1M      `freeplay --export-csv FILE.csv`
//   History/StartupAt1M  opening it for recording, as freeplay does when it starts
//
// The history is made once per run in the temporary folder (bench/large_history.h), which takes a while and about 1 GB.
#include "history_db.h"
#include "large_history.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr char freeplayPath[] = FREEPLAY_PATH;
constexpr int millionRounds = 1'000'000;

using bench::benchFolder;
using bench::say;

// The history of a million rounds, shared with the Progress window's benchmarks.
const std::filesystem::path& millionRoundHistory() { return bench::largeHistory(millionRounds); }

// Runs freeplay with the arguments on the history; its output is dropped.
void runFreeplay(benchmark::State& state, const std::string& args) {
    const std::filesystem::path& history = millionRoundHistory();
    if (history.empty()) return state.SkipWithError("the history cannot be made");
    const std::string command = std::string(freeplayPath) + " --history '" + history.string() + "' --config '" +
                                (benchFolder() / "bench.cfg").string() + "' " + args + " > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) return state.SkipWithError(("failed: " + command).c_str());
    }
}

void statsAt1M(benchmark::State& state) { runFreeplay(state, "--stats"); }

void reportAt1M(benchmark::State& state) {
    runFreeplay(state, "--report '" + (benchFolder() / "million.png").string() + "'");
}

void csvAt1M(benchmark::State& state) {
    runFreeplay(state, "--export-csv '" + (benchFolder() / "million.csv").string() + "'");
}

void startupAt1M(benchmark::State& state) {
    const std::filesystem::path& path = millionRoundHistory();
    if (path.empty()) return state.SkipWithError("the history cannot be made");
    for (auto _ : state) {
        auto history = sandbox::HistoryDb::open(path, say);
        benchmark::DoNotOptimize(history.get());
    }
}

}  // namespace

BENCHMARK(statsAt1M)->Name("History/StatsAt1M")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(reportAt1M)->Name("History/ReportAt1M")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(csvAt1M)->Name("History/CsvAt1M")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(startupAt1M)->Name("History/StartupAt1M")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
