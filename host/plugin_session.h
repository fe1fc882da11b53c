// What one loaded plugin sees of the host: the backends behind its GameWrapper and
// CVarManagerWrapper. Everything registered through them is tagged with the plugin's owner id.
#pragma once

#include "console.h"

#include <pluginsdk.h>

namespace host {

class Host;

class PluginSession final : public pluginsdk::GameBackend, public pluginsdk::ConsoleBackend {
public:
    PluginSession(Host& host, OwnerId owner);
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;
    ~PluginSession() = default;

    OwnerId owner() const { return owner_; }

    // GameBackend
    bool isInFreeplay() override;
    pluginsdk::ObjectId currentGameState() override;
    pluginsdk::ObjectId localCar() override;
    pluginsdk::ObjectId ballOf(pluginsdk::ObjectId gameState) override;
    bool objectExists(pluginsdk::ObjectId object) override;
    Rotator actorRotation(pluginsdk::ObjectId actor) override;
    void actorSetLocation(pluginsdk::ObjectId actor, Vector location) override;
    void actorSetVelocity(pluginsdk::ObjectId actor, Vector velocity) override;
    void actorSetAngularVelocity(pluginsdk::ObjectId actor, Vector angularVelocity, bool addToCurrent) override;
    void carSetRotation(pluginsdk::ObjectId car, Rotator rotation) override;
    void vehicleSetDoubleJumped(pluginsdk::ObjectId vehicle, std::uint32_t doubleJumped) override;
    void registerDrawable(pluginsdk::DrawableCallback callback) override;
    void execute(pluginsdk::ExecuteCallback callback) override;

    // ConsoleBackend
    pluginsdk::ObjectId registerCvar(const std::string& name, const std::string& defaultValue,
                                     const std::string& description, bool searchable, bool hasMin, float min,
                                     bool hasMax, float max, bool saveToConfig) override;
    void registerNotifier(const std::string& name, pluginsdk::NotifierCallback callback, const std::string& description,
                          std::uint8_t permissions) override;
    pluginsdk::ObjectId findCvar(const std::string& name) override;
    void executeCommand(const std::string& commandLine, bool logCommand) override;
    void log(const std::string& text) override;
    bool cvarExists(pluginsdk::ObjectId cvar) override;
    std::string cvarString(pluginsdk::ObjectId cvar) override;
    int cvarInt(pluginsdk::ObjectId cvar) override;
    bool cvarBool(pluginsdk::ObjectId cvar) override;
    void cvarSetString(pluginsdk::ObjectId cvar, const std::string& value) override;
    void cvarSetInt(pluginsdk::ObjectId cvar, int value) override;
    void cvarAddOnValueChanged(pluginsdk::ObjectId cvar, pluginsdk::ValueChangedCallback callback) override;

private:
    bool isCar(pluginsdk::ObjectId id) const;
    bool isBall(pluginsdk::ObjectId id) const;

    Host& host_;
    OwnerId owner_;
    GameWrapper gameWrapper_;
};

}  // namespace host
