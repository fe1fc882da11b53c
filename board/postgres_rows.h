// A PostgreSQL result's rows as text, row by row: how the board's storage and the tools that
// read its database take libpq's answers.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <vector>

namespace board {

using PostgresRows = std::vector<std::vector<std::string>>;

PostgresRows rowsOf(const PGresult* result);

}  // namespace board
