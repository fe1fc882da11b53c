// The host console: variables, commands, command lines and the log.
//
// Everything a plugin registers carries its owner, so that unloading the plugin removes it all.
// Bad input never throws: an unknown name logs "Unknown command: NAME" and changes nothing.
#pragma once

#include "bounded_history.h"

#include <pluginsdk.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Who registered something: 0 is the host itself, each loaded plugin has its own number.
using OwnerId = std::uint32_t;
inline constexpr OwnerId hostOwner = 0;

struct VariableDefinition {
    std::string name;
    std::string defaultValue;
    std::string description;
    bool searchable = true;
    bool hasMin = false;
    float min = 0.0f;
    bool hasMax = false;
    float max = 0.0f;
    bool saveToConfig = false;
};

struct Variable {
    pluginsdk::ObjectId id = pluginsdk::noObject;
    OwnerId owner = hostOwner;
    VariableDefinition definition;
    std::string value;
};

struct Command {
    std::string name;
    std::string description;
    std::uint8_t permissions = 0;
    OwnerId owner = hostOwner;
    pluginsdk::NotifierCallback callback;
};

// The integer a text begins with (leading white space and a sign allowed), clamped to the 32-bit
// range, and 0 when it begins with none: pluginsdk::leadingInt64OrNone read as a variable's
// intValue reads it.
int clampedLeadingIntOrZero(std::string_view text);

// Splits one console line into commands at ';' and each command into words at white space;
// double quotes group words and are removed. Never fails.
std::vector<std::vector<std::string>> splitCommandLine(std::string_view line);

class Console {
public:
    // Creates a variable with its default value; an existing name keeps its variable and value.
    pluginsdk::ObjectId registerVariable(OwnerId owner, VariableDefinition definition);
    // Creates a command; an existing command of that name is replaced.
    void registerCommand(OwnerId owner, Command command);
    // Watches a variable; the callback receives the old text and a handle made through `via`.
    void addChangeHandler(pluginsdk::ObjectId variable, OwnerId owner, pluginsdk::ConsoleBackend* via,
                          pluginsdk::ValueChangedCallback callback);
    // Removes one variable and its change handlers, as if it had never been registered.
    [[nodiscard]] bool removeVariable(std::string_view name);
    // Removes every variable, command and change handler of the owner.
    void removeOwner(OwnerId owner);

    pluginsdk::ObjectId find(std::string_view name) const;
    const Variable* variable(pluginsdk::ObjectId id) const;
    const Variable* variable(std::string_view name) const;
    bool hasCommand(std::string_view name) const;
    // Variables in the order they were registered.
    std::vector<const Variable*> variables() const;

    std::string stringValue(pluginsdk::ObjectId id) const;
    int intValue(pluginsdk::ObjectId id) const;
    bool boolValue(pluginsdk::ObjectId id) const;
    // Stores a value, then runs the change handlers if the text changed. Unknown ids are ignored.
    // A variable with bounds takes only numbers: a text that is no number (NaN included) is
    // refused with a console line and changes nothing; a number past a bound, infinities
    // included, is stored as that bound. Numbers within the bounds are stored as given.
    void setValue(pluginsdk::ObjectId id, const std::string& value);
    // Stores a value kept from the configuration file for a variable just registered, as
    // setValue would, but runs no change handler yet: its handlers are hooked after it. They hear
    // of the value at the next announceRestoredValues(), as if it had been set then.
    void restoreValue(pluginsdk::ObjectId id, const std::string& value);
    // Runs the change handlers of the values restored since the last call, with the default text
    // as the old value. Call it once the registering code has returned (no plugin code running).
    void announceRestoredValues();

    // The longest console line run, in bytes; a longer one is refused with a console line.
    static constexpr std::size_t maxLineBytes = std::size_t{64} * 1024;

    // Runs one console line. A bare variable name logs NAME "VALUE"; a name with words sets it.
    void execute(std::string_view line);
    // Logs the line that refuses a console line of that many bytes (over maxLineBytes).
    void refuseLongLine(std::size_t bytes);

    // Asked before each command of a line runs; false skips it. The sandbox counts commands with
    // it; there is none by default.
    void setCommandGate(std::function<bool()> gate) { gate_ = std::move(gate); }
    // Called after each command of a line has run (the host finishes deferred unloads there).
    void setAfterCommand(std::function<void()> after) { after_ = std::move(after); }
    // How many plugin callbacks (commands, change handlers) the console is running just now.
    int pluginCallDepth() const { return pluginCalls_; }
    // Marks an owner as the host's own side (a CommandOwner), whose callbacks are not plugin code:
    // only the host's owner is so at first. removeOwner() forgets the mark.
    void addHostSideOwner(OwnerId owner) { hostSideOwners_.insert(owner); }
    // Whether a callback of this owner runs plugin code.
    bool isPluginOwner(OwnerId owner) const { return owner != hostOwner && !hostSideOwners_.contains(owner); }

    // The newest lines the log keeps, and the most bytes they may hold in all.
    static constexpr std::size_t maxLogLines = 4096;
    static constexpr std::size_t maxLogBytes = std::size_t{4} * 1024 * 1024;

    // The log, line by line, in the order written. The sink, if set, sees each line as it comes.
    void log(const std::string& text);
    // Only the newest lines are kept (maxLogLines, maxLogBytes).
    const BoundedHistory<std::string>& lines() const { return lines_; }
    void setLogSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

    // NAME "VALUE" lines for every variable marked for the configuration file.
    std::string configText() const;

private:
    struct ChangeHandler {
        pluginsdk::ObjectId variable;
        OwnerId owner;
        pluginsdk::ConsoleBackend* via;
        pluginsdk::ValueChangedCallback callback;
    };

    struct Restored {
        pluginsdk::ObjectId variable;
        std::string old;
    };

    void runWords(const std::vector<std::string>& words);
    void runHandlers(pluginsdk::ObjectId id, const std::string& old);

    pluginsdk::ObjectId nextId_ = 1;
    std::vector<Variable> variables_;  // in the order registered, which is the order of their ids
    // The ids of variables_ by name: a plugin asks for its variables by name on every frame.
    std::map<std::string, pluginsdk::ObjectId, std::less<>> idsByName_;
    std::map<std::string, Command, std::less<>> commands_;
    std::vector<ChangeHandler> handlers_;
    std::vector<Restored> restored_;
    BoundedHistory<std::string> lines_{maxLogLines, maxLogBytes};
    std::function<void(const std::string&)> sink_;
    std::function<bool()> gate_;
    std::function<void()> after_;
    int pluginCalls_ = 0;
    std::set<OwnerId> hostSideOwners_;
};

}  // namespace host
