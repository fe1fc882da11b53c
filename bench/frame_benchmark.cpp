// How much one training frame costs, against the floor of the work it must do.
//
//   Frame/Mode0        render through the loaded library and the simulated host, full display
//   Frame/Mode1        the same in Endless Random: no table
//   Floor/Arithmetic   two quaternions, ten turns, two arc cosines, written out here
//   Floor/Texts        the display's texts, built here the way the display must build them
//   Floor/Mode0        both, the floor of the Mode 0 frame
//   SettingsPage       the settings page drawn in a headless Dear ImGui frame
//   Sandbox/Autopilot  headless sandbox frames with the autopilot playing (frames per second)
//
// The ratios are printed as counters (ratio_to_floor, share_of_360fps_frame) by the Mode 0 and
// Mode 1 runs, from the floor measured earlier in the same run.
#include "gui_context.h"
#include "host.h"
#include "rotation_math.h"
#include "sandbox.h"
#include "settings_window.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

// Every allocation of the process, the plugin library's included, is counted.
namespace {
std::size_t allocations = 0;
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr char pluginPath[] = QUELMARA_PLUGIN_PATH;
double floorNanoseconds = 0.0;

double nanosecondsPerIteration(const benchmark::State& state, std::chrono::steady_clock::duration spent) {
    return std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(state.iterations());
}

// The arithmetic the frame must do: the target's and the car's quaternions, four directions and
// six arrow points, two arc cosines.
float floorArithmetic(const Rotator& target, const Rotator& car) {
    const Quaternion t = rotatorToQuaternion(target);
    const Quaternion c = rotatorToQuaternion(car);
    const Vector offsets[6] = {{80, 0, 0}, {-20, 20, 0}, {-20, -20, 0}, {0, 0, -30}, {0, 5, 0}, {0, -5, 0}};
    float sum = 0.0f;
    for (const Vector& o : offsets) sum += rotateVector(o, t).Z;
    const Vector cn = rotateVector({1, 0, 0}, c), cu = rotateVector({0, 0, -1}, c);
    const Vector tn = rotateVector({1, 0, 0}, t), tu = rotateVector({0, 0, -1}, t);
    sum += std::acos((cn.X * tn.X + cn.Y * tn.Y) + cn.Z * tn.Z);
    sum += std::acos((cu.X * tu.X + cu.Y * tu.Y) + cu.Z * tu.Z);
    return sum;
}

std::string seconds(double value) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%f", value);
    return std::string(buffer, static_cast<std::size_t>(length - 4));
}

// The texts of a Mode 0 frame: help line, heading, ten rows.
std::size_t floorTexts(const int (&best)[10], int current) {
    std::size_t total = 0;
    std::string help = "Align the front of your car with the yellow arrow, wheels toward orange.";
    std::string heading = "Best Times";
    total += help.size() + heading.size();
    for (int i = 0; i < 10; ++i) {
        float s = static_cast<float>(best[i]) / 120.0f;
        s = std::round(s * 1000.0f) / 1000.0f;
        std::string row = i == current ? "--" : "";
        row += "Orientation " + std::to_string(i + 1) + ": " + seconds(s);
        total += row.size();
        benchmark::DoNotOptimize(row.data());
    }
    return total;
}

const int unplayed[10] = {1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080};

void floorArithmeticOnly(benchmark::State& state) {
    Rotator car = {100, -16000, 200};
    for (auto _ : state) {
        car.Roll += 1;
        benchmark::DoNotOptimize(floorArithmetic({5072, -16384, 0}, car));
    }
}

void floorTextsOnly(benchmark::State& state) {
    const std::size_t allocationsBefore = allocations;
    for (auto _ : state) benchmark::DoNotOptimize(floorTexts(unplayed, 3));
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations - allocationsBefore) / static_cast<double>(state.iterations());
}

void floorMode0(benchmark::State& state) {
    Rotator car = {100, -16000, 200};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        car.Roll += 1;
        benchmark::DoNotOptimize(floorArithmetic({5072, -16384, 0}, car));
        benchmark::DoNotOptimize(floorTexts(unplayed, 3));
    }
    floorNanoseconds = nanosecondsPerIteration(state, std::chrono::steady_clock::now() - start);
}

void trainingFrame(benchmark::State& state, const char* mode) {
    host::Host host;
    if (host.loadPlugin(pluginPath)) {
        state.SkipWithError("the plugin library did not load");
        return;
    }
    host.executeCommand(std::string("QLM_training_mode ") + mode + "; QLM_enabled 1; quelmara");
    // Turned away from the target, so that no round ends while it is measured.
    const std::size_t allocationsBefore = allocations;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        host.game().car.rotation = {0, 0, 0};
        host.runFrame();
    }
    const double frame = nanosecondsPerIteration(state, std::chrono::steady_clock::now() - start);
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations - allocationsBefore) / static_cast<double>(state.iterations());
    if (floorNanoseconds > 0.0) state.counters["ratio_to_floor"] = frame / floorNanoseconds;
    state.counters["share_of_360fps_frame"] = frame / (1e9 / 360.0);
}

void frameMode0(benchmark::State& state) { trainingFrame(state, "0"); }
void frameMode1(benchmark::State& state) { trainingFrame(state, "1"); }

void settingsPage(benchmark::State& state) {
    host::Host host;
    if (host.loadPlugin(pluginPath)) {
        state.SkipWithError("the plugin library did not load");
        return;
    }
    host::GuiContext gui;
    gui.makeCurrent();
    host::SettingsWindow window(host);
    for (auto _ : state) {
        ImGui::NewFrame();
        window.draw(gui.context());
        ImGui::Render();
    }
}

void sandboxAutopilot(benchmark::State& state) {
    sandbox::Sandbox box("");
    if (!box.loadPlugin(pluginPath)) {
        state.SkipWithError("the plugin library did not load");
        return;
    }
    box.startTraining();
    box.setAutopilot(true);
    for (auto _ : state) box.runFrame();
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rounds"] = box.roundsEnded();
}

}  // namespace

BENCHMARK(floorArithmeticOnly)->Name("Floor/Arithmetic");
BENCHMARK(floorTextsOnly)->Name("Floor/Texts");
BENCHMARK(floorMode0)->Name("Floor/Mode0");
BENCHMARK(frameMode0)->Name("Frame/Mode0");
BENCHMARK(frameMode1)->Name("Frame/Mode1");
BENCHMARK(settingsPage)->Name("SettingsPage");
BENCHMARK(sandboxAutopilot)->Name("Sandbox/Autopilot");

BENCHMARK_MAIN();
