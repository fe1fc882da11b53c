// The host console: variables, commands, command lines and the log.
//
// Everything a plugin registers carries its owner, so that unloading the plugin removes it all.
// Bad input never throws: an unknown name logs "Unknown command: NAME" and changes nothing.
#pragma once

#include <pluginsdk.h>

#include <cstdint>
#include <functional>
#include <map>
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

// The integer a text begins with (leading white space and a sign allowed), 0 when it begins
// with none; saturates at the 32-bit range.
int leadingInt(std::string_view text);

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
    bool removeVariable(std::string_view name);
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
    // Stores a value (clamped to the variable's bounds where it reads as a number), then runs
    // the change handlers if the text changed. Unknown ids are ignored.
    void setValue(pluginsdk::ObjectId id, const std::string& value);

    // The longest console line run, in bytes; a longer one is refused with a console line.
    static constexpr std::size_t maxLineBytes = 64 * 1024;

    // Runs one console line. A bare variable name logs NAME "VALUE"; a name with words sets it.
    void execute(std::string_view line);

    // The log, line by line, in the order written. The sink, if set, sees each line as it comes.
    void log(const std::string& text);
    const std::vector<std::string>& lines() const { return lines_; }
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

    void runWords(const std::vector<std::string>& words);

    pluginsdk::ObjectId nextId_ = 1;
    std::vector<Variable> variables_;
    std::map<std::string, Command, std::less<>> commands_;
    std::vector<ChangeHandler> handlers_;
    std::vector<std::string> lines_;
    std::function<void(const std::string&)> sink_;
};

}  // namespace host
