// The interfaces a host implements behind the SDK's value handles.
//
// Plugins never call these directly: they hold wrappers (GameWrapper, CVarWrapper, ...) that
// forward to them. A host gives each loaded plugin its own backend objects so that everything
// the plugin registers can be taken away again when it is unloaded.
//
// Every operation must tolerate an id that no longer names a live object: reads then give a
// zero value and writes do nothing. Handles are cheap values and may outlive what they name.
#pragma once

#include "records.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CanvasWrapper;
class CVarWrapper;
class GameWrapper;

namespace pluginsdk {

// Names one game object or console variable inside a host. 0 names nothing.
using ObjectId = std::uint64_t;
inline constexpr ObjectId noObject = 0;

using DrawableCallback = std::function<void(CanvasWrapper)>;
using ExecuteCallback = std::function<void(GameWrapper*)>;
using NotifierCallback = std::function<void(std::vector<std::string>)>;
using ValueChangedCallback = std::function<void(std::string, CVarWrapper)>;

class GameBackend {
public:
    virtual bool isInFreeplay() = 0;
    virtual ObjectId currentGameState() = 0;
    virtual ObjectId localCar() = 0;
    virtual ObjectId ballOf(ObjectId gameState) = 0;
    virtual bool objectExists(ObjectId object) = 0;

    virtual Rotator actorRotation(ObjectId actor) = 0;
    virtual void actorSetLocation(ObjectId actor, Vector location) = 0;
    virtual void actorSetVelocity(ObjectId actor, Vector velocity) = 0;
    virtual void actorSetAngularVelocity(ObjectId actor, Vector angularVelocity, bool addToCurrent) = 0;
    virtual void carSetRotation(ObjectId car, Rotator rotation) = 0;
    virtual void vehicleSetDoubleJumped(ObjectId vehicle, std::uint32_t doubleJumped) = 0;

    // The host keeps the callable and calls it once per drawn frame on its game thread.
    virtual void registerDrawable(DrawableCallback callback) = 0;
    // The host runs the callable later, on its game thread, before the next frame is drawn.
    virtual void execute(ExecuteCallback callback) = 0;

protected:
    ~GameBackend() = default;
};

class ConsoleBackend {
public:
    virtual ObjectId registerCvar(const std::string& name, const std::string& defaultValue,
                                  const std::string& description, bool searchable, bool hasMin, float min, bool hasMax,
                                  float max, bool saveToConfig) = 0;
    virtual void registerNotifier(const std::string& name, NotifierCallback callback, const std::string& description,
                                  std::uint8_t permissions) = 0;
    virtual ObjectId findCvar(const std::string& name) = 0;
    virtual void executeCommand(const std::string& commandLine, bool logCommand) = 0;
    virtual void log(const std::string& text) = 0;

    virtual bool cvarExists(ObjectId cvar) = 0;
    virtual std::string cvarString(ObjectId cvar) = 0;
    virtual int cvarInt(ObjectId cvar) = 0;
    virtual bool cvarBool(ObjectId cvar) = 0;
    virtual void cvarSetString(ObjectId cvar, const std::string& value) = 0;
    virtual void cvarSetInt(ObjectId cvar, int value) = 0;
    // The host calls the callable after each change of the variable's value.
    virtual void cvarAddOnValueChanged(ObjectId cvar, ValueChangedCallback callback) = 0;

protected:
    ~ConsoleBackend() = default;
};

// One frame's drawing surface. Valid only during the drawable call it was handed to.
class CanvasBackend {
public:
    virtual void setColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) = 0;
    virtual void setPosition(Vector2F position) = 0;
    virtual void drawString(const std::string& text, float xScale, float yScale, bool dropShadow, bool wrapText) = 0;
    virtual void drawLine(Vector2 from, Vector2 to) = 0;
    virtual Vector2 project(Vector worldPoint) = 0;

protected:
    ~CanvasBackend() = default;
};

}  // namespace pluginsdk
