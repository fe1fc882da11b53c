#include "postgres_rows.h"

namespace board {

PostgresRows rowsOf(const PGresult* result) {
    PostgresRows rows(static_cast<std::size_t>(PQntuples(result)));
    for (int row = 0; row < PQntuples(result); ++row) {
        for (int column = 0; column < PQnfields(result); ++column) {
            rows[static_cast<std::size_t>(row)].emplace_back(PQgetvalue(result, row, column));
        }
    }
    return rows;
}

}  // namespace board
