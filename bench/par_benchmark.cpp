// Par: how close the autopilot comes to it, and what the searches cost, side by side.
//
//   Par/AutopilotOverPar  the autopilot plays the pack once; prints autopilot/par per row and
//                         the median (the goal is at most 1.25)
//   Par/Estimate          the quick search on random rounds: the budget is 50 ms per round
//   Par/RoundEstimate     a random round's whole estimate: the quick search, the autopilot's plan
//                         (made here too, as for a player who is not the autopilot) and its run;
//                         the same budget
//   Par/Thorough          the thorough search on one pack row, as --compute-par runs it
#include "console_names.h"
#include "par.h"
#include "round_estimate.h"
#include "sandbox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr char pluginPath[] = QUELMARA_PLUGIN_PATH;
constexpr double estimateBudgetMilliseconds = 50.0;

void autopilotOverPar(benchmark::State& state) {
    for (auto _ : state) {
        sandbox::Sandbox box("");
        if (!box.loadPlugin(pluginPath)) {
            state.SkipWithError("the plugin library did not load");
            return;
        }
        std::vector<sandbox::RoundReport> reports;
        box.onRoundEnd = [&reports](const sandbox::RoundReport& report) { reports.push_back(report); };
        box.runLine(std::string(console_names::trainingMode) + " 0");
        box.startTraining();
        box.setAutopilot(true);
        for (int frame = 0; frame < 10 * 600 && box.roundsEnded() < 10; ++frame) box.runFrame();
        std::vector<double> ratios;
        for (const sandbox::RoundReport& report : reports) {
            if (!report.par) continue;
            const double ratio = static_cast<double>(report.ticks) / report.par->ticks;
            ratios.push_back(ratio);
            std::printf("pack round %d: autopilot %d ticks, par %d ticks, autopilot/par %.3f\n", report.packRound,
                        report.ticks, report.par->ticks, ratio);
        }
        if (ratios.size() != 10) {
            state.SkipWithError("the autopilot did not play the pack");
            return;
        }
        std::sort(ratios.begin(), ratios.end());
        const double median = (ratios[4] + ratios[5]) / 2.0;
        std::printf("median autopilot/par %.3f (goal: at most 1.25)\n", median);
        state.counters["median_autopilot_over_par"] = median;
        state.counters["worst_autopilot_over_par"] = ratios.back();
    }
}

// This thread's processor time, ms: the machine may be shared, and waiting is not the search's cost.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Times `estimateOf(start, target)` on rounds as Endless Random draws them, from a fixed seed so
// that every run times the same.
template <typename Estimate>
void timeEstimates(benchmark::State& state, Estimate estimateOf) {
    std::mt19937 random(16);
    std::uniform_int_distribution<int> pitch(-16383, 16383), turn(-32767, 32767);
    double worst = 0.0;
    for (auto _ : state) {
        const Rotator start{pitch(random), turn(random), turn(random)};
        const Rotator target{pitch(random), -std::abs(turn(random)), turn(random)};
        const double begin = threadMilliseconds();
        benchmark::DoNotOptimize(estimateOf(start, sandbox::fromRotator(target)));
        worst = std::max(worst, threadMilliseconds() - begin);
    }
    state.counters["worst_cpu_ms"] = worst;
    state.counters["worst_share_of_50ms"] = worst / estimateBudgetMilliseconds;
}

void estimate(benchmark::State& state) {
    timeEstimates(
        state, [](const Rotator& start, const sandbox::Quat& target) { return sandbox::estimatePar(start, target); });
}

void roundEstimate(benchmark::State& state) {
    timeEstimates(state, [](const Rotator& start, const sandbox::Quat& target) {
        return sandbox::roundEstimate(start, target, defaultDifficulty);
    });
}

void thorough(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sandbox::computeParLine(static_cast<int>(state.range(0))));
}

}  // namespace

BENCHMARK(autopilotOverPar)->Name("Par/AutopilotOverPar")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(estimate)->Name("Par/Estimate")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(roundEstimate)->Name("Par/RoundEstimate")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(thorough)->Name("Par/Thorough")->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond);
