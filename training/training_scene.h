// The game objects that a round setup or a frame of training works on.
#pragma once

#include <pluginsdk.h>

#include <optional>

struct TrainingScene {
    ServerWrapper gameState;
    CarWrapper car;
};

// The scene when training can run: the game in freeplay with a game state, the plugin enabled
// and a local car, tested in that order. Nothing otherwise.
[[nodiscard]] std::optional<TrainingScene> trainingScene(const GameWrapper& game);
