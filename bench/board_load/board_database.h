// The board's database reached directly, past the server: to count what is stored after the load,
// and to fill a board quickly (runs inserted in bulk, for the start-up figure on a large board).
// The same statement texts serve SQLite and PostgreSQL ($N parameters, which SQLite binds by
// position as board_sql.h explains).
#pragma once

#include "failure.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace board_load {

class BoardDatabase {
public:
    // The board's storage as the server's --db names it, its schema made as the server makes it.
    [[nodiscard]] static host::Expected<std::unique_ptr<BoardDatabase>> open(const std::string& db);
    BoardDatabase(sqlite3* sqlite, PGconn* postgres) : sqlite_(sqlite), postgres_(postgres) {}
    ~BoardDatabase();
    BoardDatabase(const BoardDatabase&) = delete;
    BoardDatabase& operator=(const BoardDatabase&) = delete;

    // Every stored run of the players whose names start with `prefix`, by ID.
    struct StoredRun {
        std::string player;
        int row = 0;
        std::string code;
    };
    [[nodiscard]] host::Expected<std::map<std::int64_t, StoredRun>> runsOf(const std::string& prefix);
    // Puts `runs` runs of `players` new players into an empty board: the pack rows' par runs in
    // turn, each a few ticks slower than the one before, at the pack's default difficulty.
    [[nodiscard]] host::Expected<> fill(std::int64_t runs, std::int64_t players);

private:
    using Rows = std::vector<std::vector<std::string>>;
    [[nodiscard]] host::Expected<Rows> query(const char* text, const std::vector<std::string>& values);
    [[nodiscard]] host::Expected<Rows> sqliteQuery(const char* text, const std::vector<std::string>& values);
    [[nodiscard]] host::Expected<Rows> postgresQuery(const char* text, const std::vector<std::string>& values);

    sqlite3* sqlite_;
    PGconn* postgres_;
};

}  // namespace board_load
