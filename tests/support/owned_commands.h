// Objects that register console commands of their own and may go while the sandbox lives on: made,
// used, destroyed, and then their commands typed again, which must find nothing.
#pragma once

#include "sandbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A line for one of the object's commands and what the console logs for it while the object lives.
struct OwnedCommand {
    std::string line;
    std::vector<std::string> reply;
};

// One row of a table: the object, how to make it on a sandbox, its commands, and what else must
// hold once it is gone (may be empty).
struct CommandHolder {
    const char* object;
    std::function<std::shared_ptr<void>(sandbox::Sandbox&)> make;
    std::vector<OwnedCommand> commands;
    std::function<void()> checkGone;
};

// Runs one console line on the sandbox and returns the lines it logged.
inline std::vector<std::string> linesLogged(sandbox::Sandbox& box, const std::string& line) {
    std::vector<std::string> logged;
    box.host().console().setLogSink([&logged](const std::string& text) { logged.push_back(text); });
    box.runLine(line);
    box.host().console().setLogSink({});
    return logged;
}

// Makes the object, runs its commands, destroys it, and runs them again: each must then log the
// console's one line for a name it does not know, and nothing else.
inline void expectCommandsGoWithTheirHolder(const CommandHolder& holder) {
    SCOPED_TRACE(holder.object);
    sandbox::Sandbox box("");
    std::shared_ptr<void> object = holder.make(box);
    for (const OwnedCommand& command : holder.commands) {
        EXPECT_EQ(linesLogged(box, command.line), command.reply) << command.line;
    }
    object.reset();
    if (holder.checkGone) holder.checkGone();
    for (const OwnedCommand& command : holder.commands) {
        const std::string name = command.line.substr(0, command.line.find(' '));
        EXPECT_EQ(linesLogged(box, command.line), std::vector<std::string>{"Unknown command: " + name}) << command.line;
    }
}

}  // namespace testing_support
