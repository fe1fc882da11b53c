#include "plugin_session.h"

#include "host.h"

#include <vector_arithmetic.h>

#include <string>
#include <utility>

namespace host {

PluginSession::PluginSession(Host& host, OwnerId owner) : host_(host), owner_(owner), gameWrapper_(this) {}

bool PluginSession::isInFreeplay() { return host_.game().freeplay; }
pluginsdk::ObjectId PluginSession::currentGameState() { return host_.game().gameStateId(); }
pluginsdk::ObjectId PluginSession::localCar() { return host_.game().carId(); }

pluginsdk::ObjectId PluginSession::ballOf(pluginsdk::ObjectId gameState) {
    const GameWorld& game = host_.game();
    return gameState != pluginsdk::noObject && gameState == game.gameStateId() ? game.ballId() : pluginsdk::noObject;
}

bool PluginSession::objectExists(pluginsdk::ObjectId object) { return host_.game().exists(object); }
bool PluginSession::isCar(pluginsdk::ObjectId id) const {
    return id != pluginsdk::noObject && id == host_.game().carId();
}
bool PluginSession::isBall(pluginsdk::ObjectId id) const {
    return id != pluginsdk::noObject && id == host_.game().ballId();
}

Rotator PluginSession::actorRotation(pluginsdk::ObjectId actor) {
    return isCar(actor) ? host_.game().car.rotation : Rotator{};
}

void PluginSession::actorSetLocation(pluginsdk::ObjectId actor, Vector location) {
    if (isCar(actor)) host_.game().car.location = location;
    if (isBall(actor)) host_.game().ball.location = location;
}

void PluginSession::actorSetVelocity(pluginsdk::ObjectId actor, Vector velocity) {
    if (isCar(actor)) host_.game().car.velocity = velocity;
    if (isBall(actor)) host_.game().ball.velocity = velocity;
}

void PluginSession::actorSetAngularVelocity(pluginsdk::ObjectId actor, Vector angularVelocity, bool addToCurrent) {
    if (!isCar(actor)) return;
    Vector& current = host_.game().car.angularVelocity;
    current = addToCurrent ? current + angularVelocity : angularVelocity;
}

void PluginSession::carSetRotation(pluginsdk::ObjectId car, Rotator rotation) {
    if (!isCar(car)) return;
    host_.game().car.rotation = rotation;
    host_.game().noteRotationWrite();
}

void PluginSession::vehicleSetDoubleJumped(pluginsdk::ObjectId vehicle, std::uint32_t doubleJumped) {
    if (isCar(vehicle)) host_.game().car.doubleJumped = doubleJumped;
}

void PluginSession::registerDrawable(pluginsdk::DrawableCallback callback) {
    host_.addDrawable(owner_, std::move(callback));
}

void PluginSession::execute(pluginsdk::ExecuteCallback callback) {
    host_.queueClosure(owner_, &gameWrapper_, std::move(callback));
}

pluginsdk::ObjectId PluginSession::registerCvar(const std::string& name, const std::string& defaultValue,
                                                const std::string& description, bool searchable, bool hasMin, float min,
                                                bool hasMax, float max, bool saveToConfig) {
    return host_.registerVariable(owner_, VariableDefinition{name, defaultValue, description, searchable, hasMin, min,
                                                             hasMax, max, saveToConfig});
}

void PluginSession::registerNotifier(const std::string& name, pluginsdk::NotifierCallback callback,
                                     const std::string& description, std::uint8_t permissions) {
    host_.console().registerCommand(owner_, Command{name, description, permissions, owner_, std::move(callback)});
}

pluginsdk::ObjectId PluginSession::findCvar(const std::string& name) { return host_.console().find(name); }

void PluginSession::executeCommand(const std::string& commandLine, bool logCommand) {
    host_.executeCommand(commandLine, logCommand, owner_);
}

void PluginSession::log(const std::string& text) { host_.console().log(text); }
bool PluginSession::cvarExists(pluginsdk::ObjectId cvar) { return host_.console().variable(cvar) != nullptr; }
std::string PluginSession::cvarString(pluginsdk::ObjectId cvar) { return host_.console().stringValue(cvar); }
int PluginSession::cvarInt(pluginsdk::ObjectId cvar) { return host_.console().intValue(cvar); }
bool PluginSession::cvarBool(pluginsdk::ObjectId cvar) { return host_.console().boolValue(cvar); }
void PluginSession::cvarSetString(pluginsdk::ObjectId cvar, const std::string& value) {
    host_.console().setValue(cvar, value);
}
void PluginSession::cvarSetInt(pluginsdk::ObjectId cvar, int value) {
    host_.console().setValue(cvar, std::to_string(value));
}
void PluginSession::cvarAddOnValueChanged(pluginsdk::ObjectId cvar, pluginsdk::ValueChangedCallback callback) {
    host_.console().addChangeHandler(cvar, owner_, this, std::move(callback));
}

}  // namespace host
