// What the round history costs, measured in the same run as the frame benchmarks.
//
//   History/Autopilot/recording:0  headless autopilot frames, no history (frames per second)
//   History/Autopilot/recording:1  the same, every round recorded into an SQLite file:
//                                  slowdown_percent, the frame rate lost on the game thread
//                                  (CPU time, so that a loaded machine does not blur it), and
//                                  process_cpu_extra_percent, the writer thread's work included
//   History/Steered/recording:0|1  frames without the autopilot, a player steering by feedback
//                                  alone toward the arrow: without a history, then every round
//                                  recorded (what the recording costs such a player)
//   History/Stats/100000         opening a history of 100,000 rounds and working out --stats
// The Progress window's are in progress_benchmark.cpp.
#include "large_history.h"

#include "history_db.h"
#include "history_stats.h"
#include "history_writer.h"
#include "sandbox.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

constexpr char pluginPath[] = QUELMARA_PLUGIN_PATH;
constexpr int largeHistoryRounds = 100000;

// CPU seconds a frame of the plain run took, on the game thread and in the whole process.
double plainThreadSecondsPerFrame = 0.0;
double plainProcessSecondsPerFrame = 0.0;

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

using bench::benchFolder;
using bench::fresh;
using bench::say;

// Headless frames, the autopilot playing or the car held turning, recorded or not.
void frames(benchmark::State& state, bool autopilot) {
    const bool recording = state.range(0) == 1;
    const std::filesystem::path path = benchFolder() / "recording.sqlite";
    fresh(path);
    sandbox::Sandbox box("");
    if (!box.loadPlugin(pluginPath)) {
        state.SkipWithError("the plugin library did not load");
        return;
    }
    std::unique_ptr<sandbox::HistoryDb> history;
    std::unique_ptr<sandbox::HistoryWriter> writer;
    if (recording) {
        history = sandbox::HistoryDb::open(path, say);
        writer = std::make_unique<sandbox::HistoryWriter>(box, *history);
    }
    box.startTraining();
    box.setAutopilot(autopilot);
    const double threadStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    // Without the autopilot, a player steering by feedback toward the arrow the last frame drew.
    for (auto _ : state) {
        if (!autopilot) {
            const std::optional<sandbox::ArrowView>& arrow = box.drawnArrow();
            const host::GameWorld& game = box.host().game();
            const sandbox::AirState car{sandbox::fromRotator(game.car.rotation),
                                        sandbox::toVec3(game.car.angularVelocity)};
            box.setInput(arrow ? sandbox::steer(*arrow, car) : sandbox::AirInput{});
        }
        box.runFrame();
    }
    // The writer's last commits count as well.
    if (writer && !writer->finish()) state.SkipWithError("rounds were not recorded");
    const double frames = static_cast<double>(state.iterations());
    const double threadPerFrame = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart) / frames;
    const double processPerFrame = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) / frames;
    state.counters["frames_per_cpu_second"] = 1.0 / threadPerFrame;
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["rounds"] = box.roundsEnded();
    if (!autopilot) return;
    if (!recording) {
        plainThreadSecondsPerFrame = threadPerFrame;
        plainProcessSecondsPerFrame = processPerFrame;
    } else if (plainThreadSecondsPerFrame > 0.0) {
        // Frame rate lost on the game thread, and the whole process's extra CPU (the writer's too).
        state.counters["slowdown_percent"] = 100.0 * (1.0 - plainThreadSecondsPerFrame / threadPerFrame);
        state.counters["process_cpu_extra_percent"] = 100.0 * (processPerFrame / plainProcessSecondsPerFrame - 1.0);
    }
}

void autopilot(benchmark::State& state) { frames(state, true); }
void steered(benchmark::State& state) { frames(state, false); }

void stats(benchmark::State& state) {
    const std::filesystem::path& path = bench::largeHistory(largeHistoryRounds);
    if (path.empty()) return state.SkipWithError("the large history cannot be made");
    std::size_t lines = 0;
    for (auto _ : state) {
        auto history = sandbox::HistoryDb::open(path, say);
        lines = sandbox::statsLines(*history, std::int64_t{20} * 60 * 1000).value().size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

}  // namespace

BENCHMARK(autopilot)->Name("History/Autopilot")->ArgName("recording")->Arg(0)->Arg(1);
BENCHMARK(steered)->Name("History/Steered")->ArgName("recording")->Arg(0)->Arg(1);
BENCHMARK(stats)->Name("History/Stats/100000")->Unit(benchmark::kMillisecond);
