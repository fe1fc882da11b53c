#include "command_owner.h"

#include "host.h"

#include <utility>

namespace host {

CommandOwner::CommandOwner(Host& host) : console_(host.console()), id_(host.newOwner()) {
    console_.addHostSideOwner(id_);
}

CommandOwner::~CommandOwner() { console_.removeOwner(id_); }

void CommandOwner::addCommand(std::string name, std::string description, pluginsdk::NotifierCallback callback) {
    console_.registerCommand(id_, Command{std::move(name), std::move(description), 0, id_, std::move(callback)});
}

pluginsdk::ObjectId CommandOwner::addVariable(VariableDefinition definition) {
    return console_.registerVariable(id_, std::move(definition));
}

}  // namespace host
