// The read-outs of a history of 1,000,000 rounds, side by side in one run:
//
//   History/StatsAt1M    `freeplay --stats` on it, the whole program run
//   History/ReportAt1M   `freeplay --report FILE.png`
//   History/CsvAt1M      `freeplay --export-csv FILE.csv`
//   History/StartupAt1M  opening it for recording, as freeplay does when it starts
//
// The history is made once per run in the temporary folder (its rounds a second of input each,
// like the 100,000-round one of history_benchmark.cpp), which takes a while and about 1 GB.
#include "recorded_history.h"
#include "training_state.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr char freeplayPath[] = FREEPLAY_PATH;
constexpr int millionRounds = 1'000'000;
// Ticks of input kept per round: a one-second round.
constexpr int roundTicks = TICKS_PER_SECOND;

void say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

std::filesystem::path benchFolder() {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelmara-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

// The history of a million rounds, made once per run.
const std::filesystem::path& millionRoundHistory() {
    static const std::filesystem::path path = [] {
        std::filesystem::path made = benchFolder() / "million.sqlite";
        if (!bench::makeRecordedHistory(made, millionRounds, roundTicks, say)) return std::filesystem::path();
        return made;
    }();
    return path;
}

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
