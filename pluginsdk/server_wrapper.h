// The current game state (a match, or freeplay).
#pragma once

#include "actor_wrapper.h"
#include "backend.h"

class ServerWrapper {
public:
    ServerWrapper() = default;
    ServerWrapper(pluginsdk::GameBackend* backend, pluginsdk::ObjectId id) : backend_(backend), id_(id) {}

    explicit operator bool() const {
        return backend_ != nullptr && id_ != pluginsdk::noObject && backend_->objectExists(id_);
    }

    // The game's ball; test it before use.
    BallWrapper GetBall() const { return backend_ ? BallWrapper(backend_, backend_->ballOf(id_)) : BallWrapper(); }

private:
    pluginsdk::GameBackend* backend_ = nullptr;
    pluginsdk::ObjectId id_ = pluginsdk::noObject;
};
