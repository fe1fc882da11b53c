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
#include "coach_report.h"
#include "ghost_run.h"
#include "par.h"
#include "sandbox.h"
#include "window_ghost.h"

#include "default_pack.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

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

}  // namespace

BENCHMARK(coachOneRound)->Name("Coach/OneRound")->Unit(benchmark::kMillisecond);
BENCHMARK(ghostTick)->Name("Coach/GhostTick")->Unit(benchmark::kMicrosecond);
BENCHMARK(windowFrame)->Name("Coach/WindowFrame")->ArgName("ghost")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
