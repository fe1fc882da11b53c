// The leaderboard for a run of freeplay: its variables before the settings are read, then --board
// put in its variable and the board's console commands (board_commands.h) over the run's history.
#pragma once

#include "board_commands.h"

#include <memory>

namespace freeplay {

struct Options;
class Recording;

// Registers the board's saved variables. Call it before the configuration file is read.
void registerBoardVariables(sandbox::Sandbox& sandbox);

// Call once the configuration is read and the recording made: sets sandbox_board_url from
// --board where given (saved with the settings), and gives the board's commands, with the keys'
// file beside the configuration file. Destroy it before the recording.
[[nodiscard]] std::unique_ptr<sandbox::BoardCommands> startBoard(sandbox::Sandbox& sandbox, const Options& options,
                                                                 const Recording& recording);

}  // namespace freeplay
