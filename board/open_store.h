// The storage `--db` names: `sqlite:PATH` or `postgresql://...` (also `postgres://...`).
#pragma once

#include "board_store.h"

#include <memory>
#include <string>
#include <vector>

namespace board {

[[nodiscard]] host::Expected<std::unique_ptr<BoardStore>> openStore(const std::string& db);
// `connections` stores on it where it is PostgreSQL (0: defaultConnections), one where SQLite.
[[nodiscard]] host::Expected<std::vector<std::unique_ptr<BoardStore>>> openStores(const std::string& db,
                                                                                  int connections);
// PostgreSQL's connections by default: one for each of the HTTP server's threads.
int defaultConnections();

}  // namespace board
