// How much one training frame costs, against the floor of the work it must do.
//
//   Frame/Mode0        render through the loaded library and the simulated host, full display
//   Frame/Mode1        the same in Endless Random: no table
//   Floor/Arithmetic   two quaternions, ten turns, two arc cosines, written out here
//   Floor/Texts        the display's texts, built here the way the display must build them
//   Floor/Mode0        both, the floor of the Mode 0 frame
//   Camera/Car         the window's camera work of one drawn frame in the car camera: its seven
//                      settings read off the console, the swivel stepped, the view made
//   Camera/Ball        the same in the ball camera (share_of_training_frame: against Frame/Mode0)
//   SettingsPage       the settings page drawn in a headless Dear ImGui frame
//   Sandbox/Autopilot  headless sandbox frames with the autopilot playing (frames per second)
//
// The ratios are printed as counters (ratio_to_floor, share_of_360fps_frame) by the Mode 0 and
// Mode 1 runs, from the floor measured earlier in the same run; on a loaded machine that ratio
// moves with the load, which Interleaved/* (interleaved_benchmark.cpp) does not.
#include "camera_rig.h"
#include "frame_floor.h"
#include "gui_context.h"
#include "host.h"
#include "sandbox.h"
#include "settings_window.h"
#include "window_variables.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace {

using bench::allocationsSoFar;
using bench::floorArithmetic;
using bench::floorTexts;
using bench::unplayed;

constexpr char pluginPath[] = QUELMARA_PLUGIN_PATH;
double floorNanoseconds = 0.0;
double trainingFrameNanoseconds = 0.0;

double nanosecondsPerIteration(const benchmark::State& state, std::chrono::steady_clock::duration spent) {
    return std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(state.iterations());
}

void floorArithmeticOnly(benchmark::State& state) {
    Rotator car = bench::floorCar;
    for (auto _ : state) {
        car.Roll += 1;
        benchmark::DoNotOptimize(floorArithmetic(bench::floorTarget, car));
    }
}

void floorTextsOnly(benchmark::State& state) {
    const std::size_t allocationsBefore = allocationsSoFar();
    for (auto _ : state) benchmark::DoNotOptimize(floorTexts(unplayed, 3));
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocationsSoFar() - allocationsBefore) / static_cast<double>(state.iterations());
}

void floorMode0(benchmark::State& state) {
    Rotator car = bench::floorCar;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        car.Roll += 1;
        benchmark::DoNotOptimize(floorArithmetic(bench::floorTarget, car));
        benchmark::DoNotOptimize(floorTexts(unplayed, 3));
    }
    floorNanoseconds = nanosecondsPerIteration(state, std::chrono::steady_clock::now() - start);
}

void trainingFrame(benchmark::State& state, const char* mode) {
    host::Host host;
    if (!bench::startTraining(host, mode)) {
        state.SkipWithError("the plugin library did not load");
        return;
    }
    const std::size_t allocationsBefore = allocationsSoFar();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) bench::runTrainingFrame(host);
    const double frame = nanosecondsPerIteration(state, std::chrono::steady_clock::now() - start);
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocationsSoFar() - allocationsBefore) / static_cast<double>(state.iterations());
    if (floorNanoseconds > 0.0) state.counters["ratio_to_floor"] = frame / floorNanoseconds;
    if (std::string(mode) == "0") trainingFrameNanoseconds = frame;
    state.counters["share_of_360fps_frame"] = frame / (1e9 / 360.0);
}

void frameMode0(benchmark::State& state) { trainingFrame(state, "0"); }
void frameMode1(benchmark::State& state) { trainingFrame(state, "1"); }

// The car turning and the ball flying as in a round, one tick a frame; the window's camera work
// for each drawn frame, as window_app.cpp does it.
void cameraFrame(benchmark::State& state, sandbox::CameraMode mode) {
    sandbox::Sandbox box("");
    const host::Console& console = box.host().console();
    sandbox::CameraRig rig;
    sandbox::CameraSubject subject;
    subject.ball = Vector{-2000.0f, -200.0f, 1200.0f};
    std::int32_t turned = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        turned = (turned + 91) % 65536;
        subject.carRotation.Yaw = turned - 32768;
        subject.ball->X += 7.5f;
        const sandbox::CameraSettings settings = sandbox::cameraSettings(console);
        rig.step(mode, settings, subject, 1.0f / 120.0f);
        benchmark::DoNotOptimize(rig.camera(mode, settings, 1920, 1080, subject));
    }
    const double frame = nanosecondsPerIteration(state, std::chrono::steady_clock::now() - start);
    if (trainingFrameNanoseconds > 0.0) state.counters["share_of_training_frame"] = frame / trainingFrameNanoseconds;
    state.counters["share_of_360fps_frame"] = frame / (1e9 / 360.0);
}

void cameraCar(benchmark::State& state) { cameraFrame(state, sandbox::CameraMode::Car); }
void cameraBall(benchmark::State& state) { cameraFrame(state, sandbox::CameraMode::Ball); }

void settingsPage(benchmark::State& state) {
    host::Host host;
    if (!host.loadPlugin(pluginPath)) {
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
BENCHMARK(cameraCar)->Name("Camera/Car");
BENCHMARK(cameraBall)->Name("Camera/Ball");
BENCHMARK(settingsPage)->Name("SettingsPage");
BENCHMARK(sandboxAutopilot)->Name("Sandbox/Autopilot");

BENCHMARK_MAIN();
