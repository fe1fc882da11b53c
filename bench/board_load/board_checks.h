// What must hold once the load is over, each broken rule one line: every submission answered
// with a success is stored once, under its player and row, with its code, and is among its
// player's bests; nothing else of the load's players is stored but what a lost answer may have
// left; and servers sharing a database give the same boards.
#pragma once

#include "board_database.h"
#include "tally.h"

#include <string>
#include <vector>

namespace board_load {

std::vector<std::string> successesStoredOnce(const Tally& tally, BoardDatabase& database, int port);
std::vector<std::string> boardsAlike(const std::vector<int>& ports);

}  // namespace board_load
