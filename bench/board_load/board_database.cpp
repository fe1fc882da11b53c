/*
 * Opens the board's storage as either SQLite or PostgreSQL and runs plain SQL on it, with
 * parameters and results passed as strings. open() leaves exactly one of the two handles set, and
 * query() picks the backend by it. runsOf() and fill() are written on top of query() and do not
 * know which database they use. fill() depends on its statements running in order on one
 * connection, because it keeps the pack rows' runs in a temporary table.
 */
#include "board_database.h"

#include "open_store.h"
#include "postgres_rows.h"
#include "run_forms.h"

#include "console_names.h"

#include <fmt/format.h>

namespace board_load {

namespace {

// The prefix is compared with substr rather than LIKE, where an underscore or a percent sign in it
// would act as a wildcard. $1 stands twice but is one parameter in both databases.
constexpr char runsOfText[] =
    "SELECT r.id, p.name, r.pack_row, r.code FROM runs r JOIN players p ON p.id = r.player_id "
    "WHERE substr(p.name, 1, length($1)) = $1";
constexpr char runCountText[] = "SELECT COUNT(*) FROM runs";
constexpr char fillRowsText[] = "CREATE TEMPORARY TABLE fill_rows (pack_row INTEGER, ticks INTEGER, code TEXT)";
constexpr char fillRowText[] = "INSERT INTO fill_rows (pack_row, ticks, code) VALUES ($1, $2, $3)";
// The recursive part counts x from 0 to $1 - 1, so 3 players become fill_0, fill_1 and fill_2.
constexpr char fillPlayersText[] =
    "INSERT INTO players (name, name_key, key_hash, created_ms) SELECT 'fill_' || x, 'fill_' || x, 'fill' || x, 0 "
    "FROM (WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x + 1 < $1) SELECT x FROM n) AS n";
constexpr char firstPlayerText[] = "SELECT MIN(id) FROM players";
// Run x: row 1 + x % 10, player first + x % players, ticks the row's par + 2 × (x / 10 % 997).
constexpr char fillRunsText[] =
    "INSERT INTO runs (player_id, mode, pack_row, difficulty, ticks, code, submitted_ms) "
    "SELECT $1 + n.x % $2, 0, f.pack_row, $3, f.ticks + 2 * (n.x / 10 % 997), f.code, 0 FROM "
    "(WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x + 1 < $4) SELECT x FROM n) AS n "
    "JOIN fill_rows f ON f.pack_row = 1 + n.x % 10";

}  // namespace

host::Expected<std::unique_ptr<BoardDatabase>> BoardDatabase::open(const std::string& db) {
    // The server's own store makes the schema, or finds it made.
    if (host::Expected<std::unique_ptr<board::BoardStore>> store = board::openStore(db); !store) {
        return tl::unexpected(store.error());
    }
    constexpr std::string_view sqlitePrefix = "sqlite:";
    if (db.starts_with(sqlitePrefix)) {
        sqlite3* sqlite = nullptr;
        // Opened without SQLITE_OPEN_CREATE: the file must exist by now, which the store opened
        // above has seen to.
        const int opened =
            sqlite3_open_v2(db.substr(sqlitePrefix.size()).c_str(), &sqlite, SQLITE_OPEN_READWRITE, nullptr);
        // The handle gets its owner before the result is checked, since SQLite usually hands one
        // out even when opening fails and it still has to be closed.
        auto database = std::make_unique<BoardDatabase>(sqlite, nullptr);
        if (opened != SQLITE_OK) return host::failure(fmt::format("cannot open {}: {}", db, sqlite3_errstr(opened)));
        // Waits up to 60 seconds for a lock another connection holds, such as a server still
        // writing, instead of failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(sqlite, 60000);
        return database;
    }
    PGconn* postgres = PQconnectdb(db.c_str());
    // libpq wants PQfinish even for a connection that failed, so the owner is made before the
    // status is looked at.
    auto database = std::make_unique<BoardDatabase>(nullptr, postgres);
    if (PQstatus(postgres) != CONNECTION_OK)
        return host::failure(fmt::format("cannot connect: {}", PQerrorMessage(postgres)));
    return database;
}

BoardDatabase::~BoardDatabase() {
    if (sqlite_) sqlite3_close(sqlite_);
    if (postgres_) PQfinish(postgres_);
}

host::Expected<BoardDatabase::Rows> BoardDatabase::query(const char* text, const std::vector<std::string>& values) {
    if (sqlite_) return sqliteQuery(text, values);
    // A statement that fails on a live connection, for instance by a syntax error, is returned as
    // it is; only a broken connection leads to the second try. A temporary table does not outlive
    // the old connection.
    host::Expected<Rows> rows = postgresQuery(text, values);
    // A PostgreSQL restarted under the load has cut the connection: it is made again once.
    if (rows || PQstatus(postgres_) == CONNECTION_OK) return rows;
    PQreset(postgres_);
    return postgresQuery(text, values);
}

host::Expected<BoardDatabase::Rows> BoardDatabase::sqliteQuery(const char* text,
                                                               const std::vector<std::string>& values) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(sqlite_, text, -1, &statement, nullptr) != SQLITE_OK) {
        return host::failure(fmt::format("SQLite: {}", sqlite3_errmsg(sqlite_)));
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A number is bound as one: SQLite compares a number with a text as unequal kinds.
        const bool number = !values[i].empty() && values[i].find_first_not_of("0123456789") == std::string::npos;
        if (number) {
            sqlite3_bind_int64(statement, static_cast<int>(i + 1), std::stoll(values[i]));
        } else {
            sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
        }
    }
    Rows rows;
    int step = SQLITE_OK;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            // A NULL column comes back as a null pointer and is stored as an empty string, so
            // callers cannot tell the two apart.
            const unsigned char* value = sqlite3_column_text(statement, column);
            row.emplace_back(value ? reinterpret_cast<const char*>(value) : "");
        }
    }
    sqlite3_finalize(statement);
    // The loop ends on anything but a row; SQLITE_DONE alone means the statement ran to its end,
    // so rows gathered before an error are dropped.
    if (step != SQLITE_DONE) return host::failure(fmt::format("SQLite: {}", sqlite3_errmsg(sqlite_)));
    return rows;
}

host::Expected<BoardDatabase::Rows> BoardDatabase::postgresQuery(const char* text,
                                                                 const std::vector<std::string>& values) {
    // These point into the strings of values, which must stay unchanged until PQexecParams
    // returns. No parameter types are given, so the server infers them from the statement.
    std::vector<const char*> pointers;
    pointers.reserve(values.size());
    for (const std::string& value : values) pointers.push_back(value.c_str());
    PGresult* result =
        PQexecParams(postgres_, text, static_cast<int>(values.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    // A SELECT ends with TUPLES_OK, an INSERT or CREATE TABLE with COMMAND_OK. The message is read
    // from the connection, so the result can be cleared first.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        PQclear(result);
        return host::failure(fmt::format("PostgreSQL: {}", PQerrorMessage(postgres_)));
    }
    Rows rows = board::rowsOf(result);
    PQclear(result);
    return rows;
}

host::Expected<std::map<std::int64_t, BoardDatabase::StoredRun>> BoardDatabase::runsOf(const std::string& prefix) {
    const host::Expected<Rows> rows = query(runsOfText, {prefix});
    if (!rows) return tl::unexpected(rows.error());
    std::map<std::int64_t, StoredRun> runs;
    // The indexes follow the column order of runsOfText: ID, player name, pack row, code.
    for (const auto& row : *rows) runs[std::stoll(row[0])] = {row[1], std::stoi(row[2]), row[3]};
    return runs;
}

host::Expected<> BoardDatabase::fill(std::int64_t runs, std::int64_t players) {
    const host::Expected<Rows> count = query(runCountText, {});
    if (!count) return tl::unexpected(count.error());
    // COUNT(*) gives one row even for an empty table, so [0][0] exists. Runs already there also
    // stop a second fill.
    if ((*count)[0][0] != "0") return host::failure("a board is filled only while it is empty");
    if (auto done = query(fillRowsText, {}); !done) return tl::unexpected(done.error());
    // All ten rows are needed: fillRunsText joins on them, and a run whose row was missing would
    // silently not be inserted.
    for (int row = 1; row <= 10; ++row) {
        const ValidRun run = validRun(row);
        if (auto done = query(fillRowText, {std::to_string(row), std::to_string(run.ticks), run.code}); !done) {
            return tl::unexpected(done.error());
        }
    }
    if (auto done = query(fillPlayersText, {std::to_string(players)}); !done) return tl::unexpected(done.error());
    // Asked after the players are inserted, because the database chooses their IDs and
    // fillRunsText counts on from the smallest.
    const host::Expected<Rows> first = query(firstPlayerText, {});
    if (!first) return tl::unexpected(first.error());
    const host::Expected<Rows> filled = query(fillRunsText, {(*first)[0][0], std::to_string(players),
                                                             std::to_string(defaultDifficulty), std::to_string(runs)});
    if (!filled) return tl::unexpected(filled.error());
    return {};
}

}  // namespace board_load
