// What the coach costs.
//
//   Coach/OneRound   a recorded pack round coached as --coach does once it is read: its run and
//                    par's through the physics, and the findings (goal: at most 10 ms)
//   Coach/GhostTick  the ghost stepped one tick, as the window does once a frame (goal: at most
//                    0.5 ms)
//   Coach/WindowFrame/ghost:0 and /ghost:1
//                    the window's simulation side of a frame with the autopilot playing the pack:
//                    the sandbox's frame, then the window's ghost brought up to date and asked where
//                    to draw, with the ghost off and on par; the difference is the ghost's cost
//                    outside the drawing (goal: at most 0.5 ms)
//   Coach/SplitTick  what the window's splits do on each tick of a round: the car's error angle
//                    against the target, compared with the next checkpoint (goal: at most 1 µs)
//   Coach/SplitsFrame/splits:0 and /splits:1
//                    the same frame as WindowFrame with the ghost off, without and with the
//                    window's splits watching (their references made on their worker); the
//                    difference is the splits' cost a frame (goal: at most 1 µs)
#include "coach_report.h"
#include "ghost_run.h"
#include "par.h"
#include "sandbox.h"
#include "splits.h"
#include "window_ghost.h"
#include "window_splits.h"

#include "orientation_check.h"

#include "default_pack.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

constexpr int benchRow = 7;   // the pack's longest par
constexpr int lateTicks = 9;  // the round starts par's plan this late

// A round of the row that plays par's plan a little late, as the history would hold it.
sandbox::RoundRecord lateRound() {
    const sandbox::PackPar& par = sandbox::packPars()[benchRow];
    sandbox::RoundRecord record;
    record.id = 1;
    record.packRound = benchRow + 1;
    record.start = defaultPack[benchRow].start;
    record.target = defaultPack[benchRow].target;
    record.difficulty = defaultDifficulty;
    record.ticks = par.ticks + lateTicks;
    for (int tick = 0; tick < record.ticks; ++tick) {
        sandbox::appendInput(record.inputs,
                             tick < lateTicks ? sandbox::AirInput{} : inputAt(par.plan, tick - lateTicks));
    }
    return record;
}

void coachOneRound(benchmark::State& state) {
    const sandbox::RoundRecord record = lateRound();
    std::size_t findings = 0;
    for (auto _ : state) {
        const std::optional<sandbox::CoachedRound> coached = sandbox::coachRecord(record);
        findings = coached ? coached->findings.size() : 0;
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = static_cast<double>(findings);
}

void ghostTick(benchmark::State& state) {
    // A margin of 0 accepts nothing: the ghost runs as long as its inputs last.
    const sandbox::RunSetup setup{defaultPack[benchRow].start, defaultPack[benchRow].target, 0.0f,
                                  sandbox::CheckTicks::Even};
    const sandbox::TurnPlan& plan = sandbox::packPars()[benchRow].plan;
    std::vector<sandbox::AirInput> inputs;
    constexpr int ticks = 1'000'000;
    inputs.reserve(ticks);
    for (int tick = 0; tick < ticks; ++tick) inputs.push_back(inputAt(plan, tick % 80));
    sandbox::GhostRun ghost(setup, inputs);
    for (auto _ : state) {
        if (ghost.stopped()) ghost = sandbox::GhostRun(setup, inputs);
        ghost.step();
        benchmark::DoNotOptimize(ghost.rotation());
    }
}

void windowFrame(benchmark::State& state) {
    sandbox::Sandbox box("");
    if (!box.loadPlugin(QUELMARA_PLUGIN_PATH)) {
        state.SkipWithError("the plugin library did not load");
        return;
    }
    sandbox::WindowGhost ghost(box, {});
    box.runLine(fmt::format("{} {}", sandbox::ghostVariable, state.range(0) ? "par" : "off"));
    box.startTraining();
    box.setAutopilot(true);
    int shown = 0;
    for (auto _ : state) {
        box.runFrame();
        ghost.update();
        shown += ghost.pose() ? 1 : 0;
    }
    state.counters["frames_with_a_ghost"] = static_cast<double>(shown);
    state.counters["rounds"] = box.roundsEnded();
}

void splitTick(benchmark::State& state) {
    // The rotations of par's run of the row, over and over, a clock started again at each end.
    const sandbox::RoundRun run = sandbox::parRun(sandbox::packParPlan(benchRow));
    const sandbox::AcceptanceTest test(defaultPack[benchRow].target, 0);
    const float margin = marginForDifficulty(defaultDifficulty);
    sandbox::SplitClock clock(margin);
    std::size_t tick = 0;
    std::size_t passed = 0;
    for (auto _ : state) {
        if (tick == run.ticks.size()) {
            tick = 0;
            clock = sandbox::SplitClock(margin);
        }
        const OrientationErrors angles = test.angles(run.ticks[tick].rotation);
        ++tick;
        if (clock.pass(static_cast<int>(tick), std::max(angles.nose, angles.underside))) ++passed;
        benchmark::DoNotOptimize(passed);
    }
    state.counters["splits_passed"] = static_cast<double>(passed);
}

void splitsFrame(benchmark::State& state) {
    sandbox::Sandbox box("");
    if (!box.loadPlugin(QUELMARA_PLUGIN_PATH)) {
        state.SkipWithError("the plugin library did not load");
        return;
    }
    std::optional<sandbox::WindowSplits> splits;
    if (state.range(0)) splits.emplace(box, std::filesystem::path());
    box.startTraining();
    box.setAutopilot(true);
    int shown = 0;
    for (auto _ : state) {
        box.runFrame();
        if (splits) {
            splits->update();
            shown += splits->text() ? 1 : 0;
        }
    }
    state.counters["frames_with_a_split"] = static_cast<double>(shown);
    state.counters["rounds"] = box.roundsEnded();
}

}  // namespace

BENCHMARK(coachOneRound)->Name("Coach/OneRound")->Unit(benchmark::kMillisecond);
BENCHMARK(ghostTick)->Name("Coach/GhostTick")->Unit(benchmark::kMicrosecond);
BENCHMARK(windowFrame)->Name("Coach/WindowFrame")->ArgName("ghost")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(splitTick)->Name("Coach/SplitTick")->Unit(benchmark::kNanosecond);
BENCHMARK(splitsFrame)->Name("Coach/SplitsFrame")->ArgName("splits")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
