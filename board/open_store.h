// The storage `--db` names: `sqlite:PATH` or `postgresql://...` (also `postgres://...`).
#pragma once

#include "board_store.h"

#include <memory>
#include <string>

namespace board {

[[nodiscard]] host::Expected<std::unique_ptr<BoardStore>> openStore(const std::string& db);

}  // namespace board
