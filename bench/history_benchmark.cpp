// What the round history costs, measured in the same run as the frame benchmarks.
//
//   History/Autopilot/plain      headless autopilot frames, no history (frames per second)
//   History/Autopilot/recording  the same, every round recorded into an SQLite file:
//                                slowdown_percent, the frame rate lost on the game thread
//                                (CPU time, so that a loaded machine does not blur it), and
//                                process_cpu_extra_percent, the writer thread's work included
//   History/Stats/100000         opening a history of 100,000 rounds and working out --stats
//   History/ProgressFrame/100000 one Dear ImGui frame of the Progress window on that history
#include "gui_context.h"
#include "history_db.h"
#include "history_stats.h"
#include "history_writer.h"
#include "progress_window.h"
#include "sandbox.h"
#include "training_state.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <random>

namespace {

constexpr char pluginPath[] = QUELMARA_PLUGIN_PATH;
constexpr int largeHistoryRounds = 100000;
// Ticks of input kept per round in the large history: a one-second round.
constexpr int largeHistoryRoundTicks = TICKS_PER_SECOND;

// CPU seconds a frame of the plain run took, on the game thread and in the whole process.
double plainThreadSecondsPerFrame = 0.0;
double plainProcessSecondsPerFrame = 0.0;

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::filesystem::path benchFolder() {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelmara-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

void fresh(const std::filesystem::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

void say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void autopilot(benchmark::State& state) {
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
    box.setAutopilot(true);
    const double threadStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) box.runFrame();
    // The writer's last commits count as well.
    if (writer && !writer->finish()) state.SkipWithError("rounds were not recorded");
    const double frames = static_cast<double>(state.iterations());
    const double threadPerFrame = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart) / frames;
    const double processPerFrame = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) / frames;
    state.counters["frames_per_cpu_second"] = 1.0 / threadPerFrame;
    state.counters["rounds"] = box.roundsEnded();
    if (!recording) {
        plainThreadSecondsPerFrame = threadPerFrame;
        plainProcessSecondsPerFrame = processPerFrame;
    } else if (plainThreadSecondsPerFrame > 0.0) {
        // Frame rate lost on the game thread, and the whole process's extra CPU (the writer's too).
        state.counters["slowdown_percent"] = 100.0 * (1.0 - plainThreadSecondsPerFrame / threadPerFrame);
        state.counters["process_cpu_extra_percent"] = 100.0 * (processPerFrame / plainProcessSecondsPerFrame - 1.0);
    }
}

// The large history, made once per run.
const std::filesystem::path& largeHistory() {
    static const std::filesystem::path path = [] {
        std::filesystem::path made = benchFolder() / "large.sqlite";
        fresh(made);
        auto history = sandbox::HistoryDb::open(made, say);
        if (!history) return std::filesystem::path();  // open has said why
        std::mt19937 draws(7);
        std::uniform_int_distribution<int> ticks(60, 600);
        std::vector<sandbox::RoundRecord> records;
        std::int64_t at = 1'700'000'000'000;
        for (int i = 0; i < largeHistoryRounds; ++i) {
            sandbox::RoundRecord r;
            // Three seconds between rounds, an hour between sessions of 200.
            at += i % 200 == 0 ? 3'600'000 : 3'000;
            r.endedAtMs = at;
            r.packRound = i % 10 + 1;
            r.ticks = ticks(draws);
            r.steeredBy = static_cast<std::uint8_t>(sandbox::Steerer::Keyboard);
            for (int t = 0; t < largeHistoryRoundTicks; ++t)
                sandbox::appendInput(r.inputs, sandbox::AirInput{0.5, -1.0, 0.0});
            records.push_back(std::move(r));
        }
        if (!history->addAll(records)) {
            say("History: the large history's rounds cannot be stored");
            return std::filesystem::path();
        }
        return made;
    }();
    return path;
}

void stats(benchmark::State& state) {
    const std::filesystem::path& path = largeHistory();
    if (path.empty()) return state.SkipWithError("the large history cannot be made");
    std::size_t lines = 0;
    for (auto _ : state) {
        auto history = sandbox::HistoryDb::open(path, say);
        lines = sandbox::statsLines(*history, std::int64_t{20} * 60 * 1000).size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void progressFrame(benchmark::State& state) {
    const std::filesystem::path& path = largeHistory();
    if (path.empty()) return state.SkipWithError("the large history cannot be made");
    auto history = sandbox::HistoryDb::open(path, say);
    sandbox::Sandbox box("");
    sandbox::registerSessionGap(box.commands());
    host::GuiContext gui(ImVec2(1280.0f, 2400.0f));
    gui.makeCurrent();
    sandbox::ProgressWindow window(box, *history, nullptr);
    // The first frame reads the history; the frames measured draw from what it cached.
    ImGui::NewFrame();
    ImGui::SetNextWindowSize(ImVec2(600.0f, 2300.0f));
    window.draw();
    ImGui::Render();
    for (auto _ : state) {
        ImGui::NewFrame();
        window.draw();
        ImGui::Render();
    }
    state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
}

}  // namespace

BENCHMARK(autopilot)->Name("History/Autopilot")->ArgName("recording")->Arg(0)->Arg(1);
BENCHMARK(stats)->Name("History/Stats/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(progressFrame)->Name("History/ProgressFrame/100000")->Unit(benchmark::kMicrosecond);
