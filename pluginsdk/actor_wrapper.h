// Handles on game actors. Every handle has a null test: false when the actor is missing.
#pragma once

#include "backend.h"

#include <cstdint>

class ActorWrapper {
public:
    ActorWrapper() = default;
    ActorWrapper(pluginsdk::GameBackend* backend, pluginsdk::ObjectId id) : backend_(backend), id_(id) {}

    explicit operator bool() const {
        return backend_ != nullptr && id_ != pluginsdk::noObject && backend_->objectExists(id_);
    }

    Rotator GetRotation() const { return backend_ ? backend_->actorRotation(id_) : Rotator{}; }
    // The setters take effect at once.
    void SetLocation(Vector location) const {
        if (backend_) backend_->actorSetLocation(id_, location);
    }
    void SetVelocity(Vector velocity) const {
        if (backend_) backend_->actorSetVelocity(id_, velocity);
    }
    void SetAngularVelocity(Vector angularVelocity, bool addToCurrent) const {
        if (backend_) backend_->actorSetAngularVelocity(id_, angularVelocity, addToCurrent);
    }

protected:
    pluginsdk::GameBackend* backend_ = nullptr;
    pluginsdk::ObjectId id_ = pluginsdk::noObject;
};

class VehicleWrapper : public ActorWrapper {
public:
    using ActorWrapper::ActorWrapper;

    void SetbDoubleJumped(std::uint32_t doubleJumped) const {
        if (backend_) backend_->vehicleSetDoubleJumped(id_, doubleJumped);
    }
};

class CarWrapper : public VehicleWrapper {
public:
    using VehicleWrapper::VehicleWrapper;

    void SetCarRotation(Rotator rotation) const {
        if (backend_) backend_->carSetRotation(id_, rotation);
    }
};

class BallWrapper : public ActorWrapper {
public:
    using ActorWrapper::ActorWrapper;
};
