#include "round_setup.h"

#include "best_times_text.h"
#include "console_names.h"
#include "default_pack.h"
#include "scene_values.h"
#include "training_scene.h"
#include "training_state.h"

#include "Quelmara.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>

namespace {

// Fixed placement of a round, in world units and units per second.
constexpr Vector ballVelocity = {900.0f, 400.0f, -300.0f};
constexpr Vector ballLocation = {-2000.0f, -200.0f, 1200.0f};
constexpr Vector still = {0.0f, 0.0f, 0.0f};

// Random ranges, in angle units: one unit short of a quarter and of a half turn.
constexpr std::int32_t pitchBound = 16383;
constexpr std::int32_t turnBound = 32767;
// Fixed targets: nose level along -Y, wheels down or (Roll 32767) wheels up.
constexpr Rotator wheelsDownTarget = {0, -16384, 0};
constexpr Rotator wheelsUpTarget = {0, -16384, 32767};

bool frameCallbackRegistered = false;

// The 32-bit signed product as the hardware wraps it, without undefined behaviour.
std::int32_t wrappingProduct(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(a) * static_cast<std::int64_t>(b));
}

// One draw from the operating system's non-deterministic source, mapped without bias.
// Nothing is kept between draws.
std::int32_t drawUniform(std::int32_t lowest, std::int32_t highest) {
#if defined(__linux__)
    std::random_device source("getentropy");
#else
    std::random_device source;
#endif
    std::uniform_int_distribution<std::int32_t> range(lowest, highest);
    return range(source);
}

void chooseRandomOrientation() {
    trainingState.startRotation.Pitch = drawUniform(-pitchBound, pitchBound);
    trainingState.startRotation.Yaw = drawUniform(-turnBound, turnBound);
    trainingState.startRotation.Roll = drawUniform(-turnBound, turnBound);
    switch (trainingState.trainingMode) {
        case EndlessRandom:
            trainingState.targetRotation.Pitch = drawUniform(-pitchBound, pitchBound);
            trainingState.targetRotation.Yaw = -std::abs(drawUniform(-turnBound, turnBound));
            trainingState.targetRotation.Roll = drawUniform(-turnBound, turnBound);
            break;
        case EndlessWheelsDown:
            trainingState.targetRotation = wheelsDownTarget;
            break;
        default:  // Endless Wheels Up, and any value the list does not know
            trainingState.targetRotation = wheelsUpTarget;
            break;
    }
    trainingState.needNewOrientation = false;
}

}  // namespace

void forgetFrameCallback() { frameCallbackRegistered = false; }

void Quelmara::reset() {
    const std::optional<TrainingScene> scene = trainingScene(*gameWrapper);
    if (!scene) return;
    const CarWrapper& car = scene->car;
    BallWrapper ball = scene->gameState.GetBall();
    if (!ball) return;

    if (!trainingState.bestTimesLoaded) {
        CVarWrapper stored = cvarManager->getCvar(console_names::bestTimes);
        if (!stored) return;
        readBestTimesText(stored.getStringValue(), trainingState.bestTimes);
        trainingState.bestTimesLoaded = true;
    }

    const std::int32_t limitTicks = wrappingProduct(trainingState.roundTimeLimit, TICKS_PER_SECOND);
    const bool endedInTime = trainingState.roundTicks < limitTicks;
    if (trainingState.needNewOrientation || (!trainingState.lockTraining && endedInTime)) {
        if (trainingState.trainingMode == DefaultPack) {
            loadPackRound();
        } else {
            chooseRandomOrientation();
        }
    }

    ball.SetVelocity(ballVelocity);
    ball.SetLocation(ballLocation);
    car.SetLocation(holdPoint);
    car.SetVelocity(still);
    car.SetAngularVelocity(still, false);
    car.SetCarRotation(trainingState.startRotation);
    car.SetbDoubleJumped(1);

    // A host without the gravity variable keeps its own gravity.
    if (CVarWrapper gravity = cvarManager->getCvar(game_gravity::variable)) {
        gravity.setValue(game_gravity::nearZeroValue);
    }

    trainingState.showReplayNotice = !endedInTime;
    trainingState.lastRoundSeconds = ticksInSeconds(trainingState.roundTicks);
    trainingState.roundTicks = 0;

    if (!frameCallbackRegistered) {
        frameCallbackRegistered = true;
        Quelmara* plugin = this;
        gameWrapper->RegisterDrawable([plugin](CanvasWrapper canvas) { plugin->render(canvas); });
    }
}
