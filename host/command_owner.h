// Console commands and variables registered by an object of the host's side (not a plugin),
// under an owner id of their own: they go when the object that holds the CommandOwner goes,
// as a plugin's registrations go when it is unloaded.
#pragma once

#include "console.h"

#include <pluginsdk.h>

#include <string>

namespace host {

class Host;

class CommandOwner {
public:
    // Takes a fresh owner id from the host. The host must outlive this object.
    explicit CommandOwner(Host& host);
    // Removes every command, variable and change handler registered through this owner.
    ~CommandOwner();
    CommandOwner(const CommandOwner&) = delete;
    CommandOwner& operator=(const CommandOwner&) = delete;

    OwnerId id() const { return id_; }

    // Registers a command under this owner; an existing command of that name is replaced.
    // The callback may capture the object that holds this owner: it cannot outlive it.
    void addCommand(std::string name, std::string description, pluginsdk::NotifierCallback callback);
    // Registers a variable under this owner (an existing name keeps its variable and value).
    pluginsdk::ObjectId addVariable(VariableDefinition definition);

private:
    Console& console_;
    OwnerId id_;
};

}  // namespace host
