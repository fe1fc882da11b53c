// The per-frame method: the clock and referee of the training.
#include "best_times_text.h"
#include "console_names.h"
#include "display.h"
#include "orientation_check.h"
#include "rotation_math.h"
#include "scene_values.h"
#include "training_scene.h"
#include "training_state.h"

#include "Quelmara.h"

#include <cstdint>
#include <optional>

namespace {

constexpr Vector still = {0.0f, 0.0f, 0.0f};

// Adds one tick, wrapping as 32-bit hardware does instead of overflowing.
std::int32_t nextTick(std::int32_t ticks) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(ticks) + 1u); }

}  // namespace

// Runs one frame: holds the car, counts the tick, measures the car against the target, and on
// success records the time, sets up the next round and draws.
void Quelmara::render(CanvasWrapper canvas) {
    const std::optional<TrainingScene> scene = trainingScene(*gameWrapper);
    if (!scene) return;
    const CarWrapper& car = scene->car;

    // Hold the car in place; its spin is the player's.
    car.SetLocation(holdPoint);
    car.SetVelocity(still);

    // Counted before the check, so a round's first frame is tick 1.
    trainingState.roundTicks = nextTick(trainingState.roundTicks);

    const Quaternion target = rotatorToQuaternion(trainingState.targetRotation);
    // The arrow of the round being played, even if this frame ends it.
    const ArrowPoints arrow = computeArrowPoints(target);

    const BodyDirections carDirections = bodyDirections(rotatorToQuaternion(car.GetRotation()));
    const OrientationErrors errors = orientationErrors(bodyDirections(target), carDirections);

    CVarWrapper difficulty = cvarManager->getCvar(console_names::difficulty);
    if (!difficulty) return;
    const float margin = marginForDifficulty(difficulty.getIntValue());

    // The phase flips each time this line is reached, so success is accepted only on every second
    // such frame.
    trainingState.checkPhase = !trainingState.checkPhase;
    const bool done = trainingState.checkPhase && withinMargin(errors, margin);

    if (done) {
        if (trainingState.trainingMode == DefaultPack) {
            // Clears a notice left from an earlier round, so it shows only if this round sets a
            // best.
            trainingState.showNewBest = false;
            const std::int32_t round = trainingState.packIndex;
            if (round >= 0 && round < static_cast<std::int32_t>(trainingState.bestTimes.size())) {
                std::int32_t& best = trainingState.bestTimes[static_cast<std::size_t>(round)];
                // An equal time is not a new best. With 1080 stored, finishing at tick 300 stores
                // 300.
                if (best > trainingState.roundTicks) {
                    best = trainingState.roundTicks;
                    trainingState.showNewBest = true;
                    CVarWrapper stored = cvarManager->getCvar(console_names::bestTimes);
                    if (!stored) return;
                    stored.setValue(bestTimesToText(trainingState.bestTimes));
                    cvarManager->executeCommand("writeconfig", false);
                }
            }
        }
        // Must follow the recording above: reset() judges the time limit by roundTicks and then
        // sets it to zero.
        reset();
    }

    // Drawn after reset() so the notice timers see the new round's ticks. Drawn before it, a best
    // of 300 ticks would hide its own notice at once, being past the 240-tick limit.
    drawDisplay(canvas, arrow);
}
