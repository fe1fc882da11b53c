// What the Progress window costs on a history of a million rounds, once its first load is done.
//
//   History/ProgressAddRound/1000000     a round stored by another connection until the model
//                                        shows it: the commit, the background read of the new
//                                        rounds, and the frame thread's update
//   History/ProgressFrame/1000000        one Dear ImGui frame of the unfolded window, nothing new
//   History/ProgressRoundFrame/1000000   the frame after a new round: its chart laid out again
//                                        (the round's storing and reading not timed)
// The same frame on 100,000 rounds is History/ProgressFrame/100000.
#include "large_history.h"

#include "console_names.h"
#include "gui_context.h"
#include "history_db.h"
#include "history_stats.h"
#include "progress_model.h"
#include "progress_window.h"
#include "sandbox.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>

namespace {

constexpr int millionRounds = 1'000'000;
constexpr std::int64_t gapMs = std::int64_t{sandbox::defaultSessionGapMinutes} * 60 * 1000;

// A round like those of the large history, ending after all of them.
sandbox::RoundRecord nextRound(std::int64_t n) {
    sandbox::RoundRecord r;
    r.endedAtMs = 1'800'000'000'000 + n * 3'000;
    r.packRound = static_cast<int>(n % 10) + 1;
    r.ticks = 200 + static_cast<int>(n % 7) * 10;
    // As the writer stores a round: the read-outs leave out any other (sound_row.h).
    r.difficulty = defaultDifficulty;
    r.steeredBy = static_cast<std::uint8_t>(sandbox::Steerer::Keyboard);
    for (int t = 0; t < r.ticks; ++t) sandbox::appendInput(r.inputs, sandbox::AirInput{});
    return r;
}

void addRound(benchmark::State& state) {
    const std::filesystem::path& path = bench::largeHistory(millionRounds);
    if (path.empty()) return state.SkipWithError("the large history cannot be made");
    auto history = sandbox::HistoryDb::open(path, bench::say);
    sandbox::ProgressModel model(path, gapMs);
    model.waitUntilCurrent();
    model.update();
    std::int64_t added = 0;
    for (auto _ : state) {
        if (!history->add(nextRound(added++))) return state.SkipWithError("a round cannot be stored");
        model.waitUntilCurrent();
        model.update();
    }
    std::size_t attempts = 0;
    for (const sandbox::ChartModel& chart : model.charts()) attempts += chart.seconds.size();
    state.counters["attempts_shown"] = static_cast<double>(attempts);
}

// The window on a tall display, unfolded, after its first load.
struct LoadedWindow {
    explicit LoadedWindow(const std::filesystem::path& path)
        : history(sandbox::HistoryDb::open(path, bench::say)), window(box, path, nullptr) {
        sandbox::registerSessionGap(box.commandOwner());
        gui.makeCurrent();
        window.waitForHistory();
        frame();
    }
    void frame() {
        ImGui::NewFrame();
        ImGui::SetNextWindowSize(ImVec2(600.0f, 2300.0f));
        ImGui::SetWindowCollapsed("Progress", false);
        window.draw();
        ImGui::Render();
    }
    sandbox::Sandbox box{""};
    host::GuiContext gui{ImVec2(1280.0f, 2400.0f)};
    std::unique_ptr<sandbox::HistoryDb> history;
    sandbox::ProgressWindow window;
};

void progressFrame(benchmark::State& state) {
    const std::filesystem::path& path = bench::largeHistory(static_cast<int>(state.range(0)));
    if (path.empty()) return state.SkipWithError("the large history cannot be made");
    LoadedWindow loaded(path);
    loaded.frame();
    for (auto _ : state) loaded.frame();
    state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
}

void roundFrame(benchmark::State& state) {
    const std::filesystem::path& path = bench::largeHistory(millionRounds);
    if (path.empty()) return state.SkipWithError("the large history cannot be made");
    LoadedWindow loaded(path);
    loaded.frame();
    std::int64_t added = 1'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        if (!loaded.history->add(nextRound(added++))) return state.SkipWithError("a round cannot be stored");
        loaded.window.waitForHistory();
        state.ResumeTiming();
        loaded.frame();
    }
}

}  // namespace

BENCHMARK(progressFrame)->Name("History/ProgressFrame")->Arg(100000)->Arg(millionRounds)->Unit(benchmark::kMicrosecond);
BENCHMARK(addRound)->Name("History/ProgressAddRound/1000000")->Unit(benchmark::kMicrosecond);
BENCHMARK(roundFrame)->Name("History/ProgressRoundFrame/1000000")->Unit(benchmark::kMicrosecond);
