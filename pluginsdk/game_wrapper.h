// Game access: freeplay, the current game state, the local car, per-frame drawing and
// deferred execution on the game thread.
#pragma once

#include "actor_wrapper.h"
#include "backend.h"
#include "server_wrapper.h"

#include <utility>

class GameWrapper {
public:
    GameWrapper() = default;
    explicit GameWrapper(pluginsdk::GameBackend* backend) : backend_(backend) {}

    explicit operator bool() const { return backend_ != nullptr; }

    // True only in the game's freeplay mode.
    bool IsInFreeplay() const { return backend_ != nullptr && backend_->isInFreeplay(); }
    // The current game state; test it before use, it is missing outside a match.
    ServerWrapper GetCurrentGameState() const {
        return backend_ ? ServerWrapper(backend_, backend_->currentGameState()) : ServerWrapper();
    }
    // The player's car; test it before use.
    CarWrapper GetLocalCar() const { return backend_ ? CarWrapper(backend_, backend_->localCar()) : CarWrapper(); }
    // The host keeps the callable and calls it once per drawn frame with that frame's canvas.
    // It stays registered until the plugin is unloaded.
    void RegisterDrawable(pluginsdk::DrawableCallback callback) const {
        if (backend_) backend_->registerDrawable(std::move(callback));
    }
    // Runs the callable later on the game thread. Use it for anything that must not run inside
    // the host's GUI frame, such as console commands.
    void Execute(pluginsdk::ExecuteCallback callback) const {
        if (backend_) backend_->execute(std::move(callback));
    }

private:
    pluginsdk::GameBackend* backend_ = nullptr;
};
