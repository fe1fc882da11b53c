#include "game_world.h"

namespace host {

GameWorld::GameWorld() {
    gameState_ = fresh();
    car_ = fresh();
    ball_ = fresh();
}

void GameWorld::setGameStatePresent(bool present) {
    if (present == (gameState_ != pluginsdk::noObject)) return;
    gameState_ = present ? fresh() : pluginsdk::noObject;
}

void GameWorld::setCarPresent(bool present) {
    if (present == (car_ != pluginsdk::noObject)) return;
    car_ = present ? fresh() : pluginsdk::noObject;
    car = CarState{};
}

void GameWorld::setBallPresent(bool present) {
    if (present == (ball_ != pluginsdk::noObject)) return;
    ball_ = present ? fresh() : pluginsdk::noObject;
    ball = BallState{};
}

bool GameWorld::exists(pluginsdk::ObjectId id) const {
    if (id == pluginsdk::noObject) return false;
    return id == gameState_ || id == car_ || id == ballId();
}

}  // namespace host
