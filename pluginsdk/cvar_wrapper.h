// A handle on one console variable.
#pragma once

#include "backend.h"

#include <string>
#include <utility>

class CVarWrapper {
public:
    CVarWrapper() = default;
    CVarWrapper(pluginsdk::ConsoleBackend* backend, pluginsdk::ObjectId id) : backend_(backend), id_(id) {}

    // False when no variable stands behind the handle (a lookup of an unknown name).
    explicit operator bool() const {
        return backend_ != nullptr && id_ != pluginsdk::noObject && backend_->cvarExists(id_);
    }

    // The integer the value text begins with, 0 when it begins with none.
    int getIntValue() const { return backend_ ? backend_->cvarInt(id_) : 0; }
    // Whether getIntValue() is non-zero.
    bool getBoolValue() const { return backend_ && backend_->cvarBool(id_); }
    std::string getStringValue() const { return backend_ ? backend_->cvarString(id_) : std::string(); }

    // Both setters store the new value at once; the host then runs the change handlers.
    void setValue(int value) const {
        if (backend_) backend_->cvarSetInt(id_, value);
    }
    void setValue(const std::string& value) const {
        if (backend_) backend_->cvarSetString(id_, value);
    }
    void setValue(const char* value) const { setValue(std::string(value)); }

    // The host calls the callable with the old value text and this variable after each change.
    void addOnValueChanged(pluginsdk::ValueChangedCallback callback) const {
        if (backend_) backend_->cvarAddOnValueChanged(id_, std::move(callback));
    }

private:
    pluginsdk::ConsoleBackend* backend_ = nullptr;
    pluginsdk::ObjectId id_ = pluginsdk::noObject;
};
