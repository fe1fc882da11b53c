// The plugin's frame against its floor, measured so that the machine's load cannot move the
// ratio: batches of frames and batches of the floor alternate, each timed in this thread's CPU
// time, and the ratio is taken per pair of neighbouring batches; the median of the pairs'
// ratios is reported. A load that comes and goes slows both batches of a pair alike.
//
//   Interleaved/Mode0  the Mode 0 frame (full display) against Floor/Mode0 (arithmetic and texts)
//   Interleaved/Mode1  the Endless Random frame against Floor/Arithmetic
//
// Counters: ratio_to_floor (the median), frame_ns and floor_ns (medians per frame), and the
// frame's allocations_per_frame against the floor's floor_allocations_per_frame.
#include "frame_floor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

// Frames (and floors) per batch: long enough that reading the clock does not count.
constexpr int batchFrames = 256;

double threadNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

// One batch's CPU time per frame, ns, and the allocations it made.
struct Batch {
    double nanoseconds = 0.0;
    std::size_t allocations = 0;
};

template <typename Work>
Batch timeBatch(Work work) {
    const std::size_t allocationsBefore = bench::allocationsSoFar();
    const double start = threadNanoseconds();
    for (int i = 0; i < batchFrames; ++i) work();
    const double spent = threadNanoseconds() - start;
    return Batch{spent / batchFrames, bench::allocationsSoFar() - allocationsBefore};
}

void interleaved(benchmark::State& state, const char* mode, bool withTexts) {
    host::Host host;
    if (!bench::startTraining(host, mode)) {
        state.SkipWithError("the plugin library did not load");
        return;
    }
    Rotator car = bench::floorCar;
    auto frame = [&host] { bench::runTrainingFrame(host); };
    auto floor = [&car, withTexts] {
        car.Roll += 1;
        benchmark::DoNotOptimize(bench::floorArithmetic(bench::floorTarget, car));
        if (withTexts) benchmark::DoNotOptimize(bench::floorTexts(bench::unplayed, 3));
    };
    std::vector<double> ratios, frames, floors;
    std::size_t frameAllocations = 0, floorAllocations = 0;
    bool frameFirst = true;
    for (auto _ : state) {
        // Which of the pair goes first alternates too, so that neither always follows the other.
        Batch f, g;
        if (frameFirst) {
            f = timeBatch(frame);
            g = timeBatch(floor);
        } else {
            g = timeBatch(floor);
            f = timeBatch(frame);
        }
        frameFirst = !frameFirst;
        frameAllocations += f.allocations;
        floorAllocations += g.allocations;
        frames.push_back(f.nanoseconds);
        floors.push_back(g.nanoseconds);
        if (g.nanoseconds > 0.0) ratios.push_back(f.nanoseconds / g.nanoseconds);
    }
    const double measured = static_cast<double>(state.iterations()) * batchFrames;
    state.counters["ratio_to_floor"] = median(ratios);
    state.counters["frame_ns"] = median(frames);
    state.counters["floor_ns"] = median(floors);
    state.counters["allocations_per_frame"] = static_cast<double>(frameAllocations) / measured;
    state.counters["floor_allocations_per_frame"] = static_cast<double>(floorAllocations) / measured;
}

void interleavedMode0(benchmark::State& state) { interleaved(state, "0", true); }
void interleavedMode1(benchmark::State& state) { interleaved(state, "1", false); }

}  // namespace

BENCHMARK(interleavedMode0)->Name("Interleaved/Mode0")->MinTime(1.0);
BENCHMARK(interleavedMode1)->Name("Interleaved/Mode1")->MinTime(1.0);
