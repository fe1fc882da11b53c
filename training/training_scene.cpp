/*
 * Gathers the wrappers training needs, giving up at the first failed test.
 */
#include "training_scene.h"

#include "training_state.h"

std::optional<TrainingScene> trainingScene(const GameWrapper& game) {
    if (!game.IsInFreeplay()) return std::nullopt;
    ServerWrapper gameState = game.GetCurrentGameState();
    if (!gameState) return std::nullopt;
    if (!trainingState.enabled) return std::nullopt;
    CarWrapper car = game.GetLocalCar();
    if (!car) return std::nullopt;
    // Both wrappers have tested true here, so a returned scene holds no null one.
    return TrainingScene{gameState, car};
}
