// The simulated game: freeplay, a game state with a ball, and the local car.
//
// Objects come and go (tests and the sandbox remove and restore them); each new object gets a
// fresh id, so a handle on a removed object stays dead even after a new one appears.
#pragma once

#include "game_values.h"

#include <pluginsdk.h>

#include <cstdint>

namespace host {

struct CarState {
    Vector location = {0.0f, 0.0f, carRestHeight};
    Vector velocity = {};
    Vector angularVelocity = {};  // radians per second, world axes
    Rotator rotation = {};
    std::uint32_t doubleJumped = 0;
};

struct BallState {
    Vector location = {0.0f, 0.0f, ballRestHeight};
    Vector velocity = {};
};

class GameWorld {
public:
    GameWorld();

    bool freeplay = true;
    CarState car;
    BallState ball;

    // The game state and the ball belong together: without a game state there is no ball.
    void setGameStatePresent(bool present);
    void setCarPresent(bool present);
    void setBallPresent(bool present);

    pluginsdk::ObjectId gameStateId() const { return gameState_; }
    pluginsdk::ObjectId carId() const { return car_; }
    pluginsdk::ObjectId ballId() const { return gameState_ ? ball_ : pluginsdk::noObject; }
    bool exists(pluginsdk::ObjectId id) const;

    // Counts SetCarRotation calls, so that a simulation can tell a rotation given by a plugin
    // from one it produced itself.
    std::uint64_t rotationWrites() const { return rotationWrites_; }
    void noteRotationWrite() { ++rotationWrites_; }

private:
    pluginsdk::ObjectId fresh() { return nextId_++; }

    pluginsdk::ObjectId nextId_ = 1;
    pluginsdk::ObjectId gameState_ = pluginsdk::noObject;
    pluginsdk::ObjectId car_ = pluginsdk::noObject;
    pluginsdk::ObjectId ball_ = pluginsdk::noObject;
    std::uint64_t rotationWrites_ = 0;
};

}  // namespace host
