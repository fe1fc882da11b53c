// What run codes cost.
//
//   RunCode/VerifyPackRow     the ten pack rows' par runs, verified one after another through the
//                             plugin as --verify-run does, the verifier loaded once (goal: at least
//                             5,000 runs a second); items_per_second is runs a second
//   RunCode/VerifyRandom      a 2-second random round (240 ticks, after a round won on the way):
//                             its round set up from the numbers the code carries (version 2: the
//                             verifier makes this build's bytes of them) and its ticks played
//                             through the plugin; its held-still inputs never end it, which
//                             costs what a run that ends on its last tick does
//   RunCode/Encode, /Decode   a code made from a par run and read back (microseconds), and its
//                             characters
#include "code_text.h"
#include "run_code.h"
#include "run_verifier.h"

#include "par.h"
#include "turn_search.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int randomTicks = 240;

sandbox::RunCode parRun(int row) {
    const sandbox::PackPar& par = sandbox::packPars()[static_cast<std::size_t>(row)];
    sandbox::RunCode run{0, row + 1, defaultDifficulty, par.ticks, {}, {}, {}};
    for (int tick = 0; tick < par.ticks; ++tick) sandbox::appendInput(run.inputs, sandbox::inputAt(par.plan, tick));
    return run;
}

std::unique_ptr<sandbox::RunVerifier> loadVerifier(benchmark::State& state) {
    host::Expected<std::unique_ptr<sandbox::RunVerifier>> verifier = sandbox::RunVerifier::load(QUELMARA_PLUGIN_PATH);
    if (!verifier) {
        state.SkipWithError(verifier.error().message.c_str());
        return nullptr;
    }
    return std::move(*verifier);
}

void verifyPackRow(benchmark::State& state) {
    const std::unique_ptr<sandbox::RunVerifier> verifier = loadVerifier(state);
    if (!verifier) return;
    std::vector<sandbox::RunCode> runs;
    runs.reserve(10);
    for (int row = 0; row < 10; ++row) runs.push_back(parRun(row));
    std::size_t next = 0;
    std::int64_t verified = 0;
    for (auto _ : state) {
        verified += verifier->verify(runs[next]) ? 1 : 0;
        next = (next + 1) % runs.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["verified"] = static_cast<double>(verified);
}

void verifyRandom(benchmark::State& state) {
    const std::unique_ptr<sandbox::RunVerifier> verifier = loadVerifier(state);
    if (!verifier) return;
    // The numbers a code carries; the verifier makes this build's bytes of them.
    sandbox::RunCode run{1, 0, defaultDifficulty, randomTicks, {}, {}, {1000, -2000, 3000, -4000, 5000, -6000}};
    for (int tick = 0; tick < randomTicks; ++tick) sandbox::appendInput(run.inputs, sandbox::AirInput{});
    for (auto _ : state) benchmark::DoNotOptimize(verifier->verify(run));
    state.SetItemsProcessed(state.iterations());
}

void encode(benchmark::State& state) {
    const sandbox::RunCode run = parRun(static_cast<int>(state.range(0)));
    std::size_t characters = 0;
    for (auto _ : state) {
        const std::string code = sandbox::encodeRunCode(run);
        characters = code.size();
        benchmark::DoNotOptimize(code.data());
    }
    state.counters["characters"] = static_cast<double>(characters);
    state.counters["ticks"] = run.ticks;
}

void decode(benchmark::State& state) {
    const std::string code = sandbox::encodeRunCode(parRun(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        const host::Expected<sandbox::RunCode> run = sandbox::decodeRunCode(code);
        if (!run) state.SkipWithError(run.error().message.c_str());
        benchmark::DoNotOptimize(run->ticks);
    }
}

}  // namespace

BENCHMARK(verifyPackRow)->Name("RunCode/VerifyPackRow")->Unit(benchmark::kMicrosecond);
BENCHMARK(verifyRandom)->Name("RunCode/VerifyRandom")->Unit(benchmark::kMicrosecond);
BENCHMARK(encode)->Name("RunCode/Encode")->ArgName("row")->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);
BENCHMARK(decode)->Name("RunCode/Decode")->ArgName("row")->Arg(7)->Unit(benchmark::kMicrosecond);
