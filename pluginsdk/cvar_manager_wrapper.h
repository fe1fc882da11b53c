// The host console: variables, commands, command lines and log lines.
#pragma once

#include "backend.h"
#include "cvar_wrapper.h"

#include <cstdint>
#include <string>
#include <utility>

class CVarManagerWrapper {
public:
    CVarManagerWrapper() = default;
    explicit CVarManagerWrapper(pluginsdk::ConsoleBackend* backend) : backend_(backend) {}

    explicit operator bool() const { return backend_ != nullptr; }

    // Creates a console variable. saveToConfig marks it for the host's configuration file.
    // A value set outside [min, max] (where given) is clamped by the host.
    CVarWrapper registerCvar(const std::string& name, const std::string& defaultValue,
                             const std::string& description = "", bool searchable = true, bool hasMin = false,
                             float min = 0.0f, bool hasMax = false, float max = 0.0f, bool saveToConfig = true) const {
        if (!backend_) return {};
        return CVarWrapper(backend_, backend_->registerCvar(name, defaultValue, description, searchable, hasMin, min,
                                                            hasMax, max, saveToConfig));
    }
    // Creates a console command. The callable receives the command line's words, the command's
    // own name first.
    void registerNotifier(const std::string& name, pluginsdk::NotifierCallback callback, const std::string& description,
                          std::uint8_t permissions) const {
        if (backend_) backend_->registerNotifier(name, std::move(callback), description, permissions);
    }
    // The variable of that name; its null test is false when none exists.
    CVarWrapper getCvar(const std::string& name) const {
        return backend_ ? CVarWrapper(backend_, backend_->findCvar(name)) : CVarWrapper();
    }
    // Runs one console line (commands separated by ';').
    void executeCommand(const std::string& commandLine, bool logCommand = true) const {
        if (backend_) backend_->executeCommand(commandLine, logCommand);
    }
    // Writes one console line.
    void log(const std::string& text) const {
        if (backend_) backend_->log(text);
    }

private:
    pluginsdk::ConsoleBackend* backend_ = nullptr;
};
