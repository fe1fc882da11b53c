#include "board_setup.h"

#include "options.h"
#include "recording.h"

namespace freeplay {

void registerBoardVariables(sandbox::Sandbox& sandbox) { sandbox::registerBoardVariables(sandbox.commandOwner()); }

std::unique_ptr<sandbox::BoardCommands> startBoard(sandbox::Sandbox& sandbox, const Options& options,
                                                   const Recording& recording) {
    host::Console& console = sandbox.host().console();
    if (options.board) console.setValue(console.find(sandbox::boardUrlVariable), *options.board);
    return std::make_unique<sandbox::BoardCommands>(sandbox, sandbox::BoardKeys(sandbox::boardKeysFile(options.config)),
                                                    recording.history(), recording.writer());
}

}  // namespace freeplay
