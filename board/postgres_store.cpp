#include "postgres_store.h"

#include "board_sql.h"
#include "postgres_rows.h"

#include <fmt/format.h>

#include <chrono>
#include <iterator>
#include <string_view>

namespace board {

namespace {

// The statements that bring a board of version - 1 to version, run in one transaction that holds
// the board's advisory lock (so two servers starting at once migrate it once) and ends by
// recording the version.
struct Migration {
    int version;
    const char* statements;
};

constexpr Migration migrations[] = {
    {1,
     "CREATE TABLE players ("
     "  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
     "  name TEXT NOT NULL,"
     "  name_key TEXT NOT NULL UNIQUE,"
     "  key_hash TEXT NOT NULL UNIQUE,"
     "  created_ms BIGINT NOT NULL);"
     "CREATE TABLE runs ("
     "  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
     "  player_id BIGINT NOT NULL REFERENCES players (id),"
     "  mode INTEGER NOT NULL,"
     "  pack_row INTEGER NOT NULL,"
     "  difficulty INTEGER NOT NULL,"
     "  ticks INTEGER NOT NULL,"
     "  code TEXT NOT NULL,"
     "  submitted_ms BIGINT NOT NULL);"
     "CREATE INDEX runs_by_row ON runs (pack_row, difficulty, ticks, id);"
     "CREATE INDEX runs_by_player ON runs (player_id, pack_row, difficulty, ticks, id);"
     "UPDATE board_schema SET version = 1;"},
    // Each player's best run in each row, kept as runs are added (ties: the earlier run), so that
    // a board's top, a rank and a player's bests are read from it, not worked out from every run.
    {2,
     "CREATE TABLE bests ("
     "  player_id BIGINT NOT NULL REFERENCES players (id),"
     "  pack_row INTEGER NOT NULL,"
     "  difficulty INTEGER NOT NULL,"
     "  ticks INTEGER NOT NULL,"
     "  run_id BIGINT NOT NULL REFERENCES runs (id),"
     "  PRIMARY KEY (player_id, pack_row, difficulty));"
     "CREATE INDEX bests_by_row ON bests (pack_row, difficulty, ticks, run_id);"
     "CREATE FUNCTION board_keep_best() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
     "  INSERT INTO bests (player_id, pack_row, difficulty, ticks, run_id) "
     "  VALUES (NEW.player_id, NEW.pack_row, NEW.difficulty, NEW.ticks, NEW.id) "
     "  ON CONFLICT (player_id, pack_row, difficulty) DO UPDATE SET ticks = EXCLUDED.ticks, run_id = EXCLUDED.run_id "
     "  WHERE EXCLUDED.ticks < bests.ticks OR (EXCLUDED.ticks = bests.ticks AND EXCLUDED.run_id < bests.run_id); "
     "  RETURN NULL; "
     "END $$;"
     "CREATE TRIGGER runs_keep_best AFTER INSERT ON runs FOR EACH ROW EXECUTE FUNCTION board_keep_best();"
     "INSERT INTO bests (player_id, pack_row, difficulty, ticks, run_id) "
     "SELECT r.player_id, r.pack_row, r.difficulty, r.ticks, r.id FROM runs r WHERE r.id = (SELECT b.id FROM runs b "
     "WHERE b.player_id = r.player_id AND b.pack_row = r.pack_row AND b.difficulty = r.difficulty "
     "ORDER BY b.ticks, b.id LIMIT 1);"
     "UPDATE board_schema SET version = 2;"},
};
constexpr int schemaVersion = static_cast<int>(std::size(migrations));
// The advisory lock's key: "QLMB".
constexpr char migrationLock[] = "SELECT pg_advisory_xact_lock(1363954498)";

struct Named {
    const char* name;
    const char* text;
};
constexpr Named statements[] = {
    {"add_player", sql::addPlayer},
    {"player_by_key_hash", sql::playerByKeyHash},
    {"player_by_name", sql::playerByName},
    {"add_run", sql::addRun},
    {"rank_of", sql::rankOf},
    {"top", sql::top},
    {"pack_totals", sql::packTotals},
    {"run_code", sql::runCode},
    {"bests_of", sql::bestsOf},
    {"change_mark", sql::postgresChangeMark},
};

std::string lastLine(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const std::size_t newline = text.find('\n');
    return newline == std::string::npos ? text : text.substr(0, newline);
}

std::string nowMs() {
    return std::to_string(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// A statement that takes no value (the schema's), outside the prepared ones.
host::Expected<> exec(PGconn* connection, const char* text) {
    PGresult* result = PQexec(connection, text);
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        return host::failure(fmt::format("PostgreSQL: {}", lastLine(PQerrorMessage(connection))));
    }
    return {};
}

int numberOf(const std::string& text) { return std::stoi(text); }
std::int64_t bigOf(const std::string& text) { return std::stoll(text); }

}  // namespace

host::Expected<std::unique_ptr<BoardStore>> PostgresStore::open(const std::string& url) {
    PGconn* connection = PQconnectdb(url.c_str());
    auto store = std::make_unique<PostgresStore>(connection);
    // The schema's "already exists, skipping" notices are no news for the log.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    if (PQstatus(connection) != CONNECTION_OK) {
        return host::failure(
            fmt::format("cannot connect to the board's PostgreSQL: {}", lastLine(PQerrorMessage(connection))));
    }
    if (const host::Expected<> ready = store->migrate(); !ready) return tl::unexpected(ready.error());
    if (const host::Expected<> ready = store->prepareAll(); !ready) return tl::unexpected(ready.error());
    return store;
}

PostgresStore::~PostgresStore() { PQfinish(connection_); }

host::Expected<> PostgresStore::migrate() {
    auto inTransaction = [this]() -> host::Expected<> {
        if (auto done = exec(connection_, migrationLock); !done) return done;
        if (auto done = exec(connection_, "CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)");
            !done) {
            return done;
        }
        if (auto done =
                exec(connection_,
                     "INSERT INTO board_schema (version) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM board_schema)");
            !done) {
            return done;
        }
        PGresult* result = PQexec(connection_, "SELECT version FROM board_schema");
        const bool read = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
        const int version = read ? numberOf(PQgetvalue(result, 0, 0)) : 0;
        PQclear(result);
        if (!read) return host::failure("PostgreSQL: the board's schema version cannot be read");
        if (version > schemaVersion) {
            return host::failure(
                fmt::format("the board was made by a later quelmara-board (schema version {}; this one knows {})",
                            version, schemaVersion));
        }
        for (const Migration& migration : migrations) {
            if (migration.version <= version) continue;
            if (auto done = exec(connection_, migration.statements); !done) return done;
        }
        return {};
    };
    if (auto begun = exec(connection_, "BEGIN"); !begun) return begun;
    host::Expected<> done = inTransaction();
    if (!done) {
        static_cast<void>(exec(connection_, "ROLLBACK"));
        return done;
    }
    return exec(connection_, "COMMIT");
}

host::Expected<> PostgresStore::prepareAll() {
    for (const Named& statement : statements) {
        PGresult* result = PQprepare(connection_, statement.name, statement.text, 0, nullptr);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok) return host::failure(fmt::format("PostgreSQL: {}", lastLine(PQerrorMessage(connection_))));
    }
    return {};
}

host::Expected<PostgresStore::Rows> PostgresStore::runOnce(const char* name, const std::vector<std::string>& values) {
    std::vector<const char*> pointers;
    pointers.reserve(values.size());
    for (const std::string& value : values) pointers.push_back(value.c_str());
    PGresult* result =
        PQexecPrepared(connection_, name, static_cast<int>(values.size()), pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        PQclear(result);
        return host::failure(fmt::format("PostgreSQL: {}", lastLine(PQerrorMessage(connection_))));
    }
    Rows rows = rowsOf(result);
    PQclear(result);
    return rows;
}

host::Expected<PostgresStore::Rows> PostgresStore::run(const char* name, const std::vector<std::string>& values,
                                                       Retry retry) {
    host::Expected<Rows> rows = runOnce(name, values);
    if (rows || PQstatus(connection_) == CONNECTION_OK) return rows;
    PQreset(connection_);
    if (PQstatus(connection_) != CONNECTION_OK) return rows;
    if (const host::Expected<> prepared = prepareAll(); !prepared) return tl::unexpected(prepared.error());
    // An addition may have been committed before the connection was lost: made again, it would
    // be stored twice (a run) or refused as taken (a name). It fails, the connection made again.
    if (retry == Retry::no) return rows;
    return runOnce(name, values);
}

host::Expected<std::optional<std::int64_t>> PostgresStore::addPlayer(const std::string& name,
                                                                     const std::string& nameKey,
                                                                     const std::string& keyHash) {
    const host::Expected<Rows> rows = run("add_player", {name, nameKey, keyHash, nowMs()}, Retry::no);
    if (!rows) return tl::unexpected(rows.error());
    if (rows->empty()) return std::nullopt;
    return bigOf((*rows)[0][0]);
}

host::Expected<std::optional<BoardStore::KeyOwner>> PostgresStore::playerByKeyHash(const std::string& keyHash) {
    const host::Expected<Rows> rows = run("player_by_key_hash", {keyHash});
    if (!rows) return tl::unexpected(rows.error());
    if (rows->empty()) return std::nullopt;
    return KeyOwner{bigOf((*rows)[0][0]), (*rows)[0][1], (*rows)[0][2]};
}

host::Expected<std::optional<std::int64_t>> PostgresStore::playerByName(const std::string& nameKey, std::string& name) {
    const host::Expected<Rows> rows = run("player_by_name", {nameKey});
    if (!rows) return tl::unexpected(rows.error());
    if (rows->empty()) return std::nullopt;
    name = (*rows)[0][1];
    return bigOf((*rows)[0][0]);
}

host::Expected<std::int64_t> PostgresStore::addRun(const NewRun& r) {
    const host::Expected<Rows> rows = run("add_run",
                                          {std::to_string(r.player), std::to_string(r.mode), std::to_string(r.packRow),
                                           std::to_string(r.difficulty), std::to_string(r.ticks), r.code, nowMs()},
                                          Retry::no);
    if (!rows) return tl::unexpected(rows.error());
    if (rows->empty()) return host::failure("PostgreSQL: the run was not stored");
    return bigOf((*rows)[0][0]);
}

host::Expected<int> PostgresStore::rankOf(std::int64_t player, int packRow, int difficulty, int ticks) {
    const host::Expected<Rows> rows = run("rank_of", {std::to_string(packRow), std::to_string(difficulty),
                                                      std::to_string(ticks), std::to_string(player)});
    if (!rows) return tl::unexpected(rows.error());
    return 1 + numberOf((*rows)[0][0]);
}

host::Expected<std::vector<BoardEntry>> PostgresStore::top(int packRow, int difficulty) {
    const host::Expected<Rows> rows =
        run("top", {std::to_string(packRow), std::to_string(difficulty), std::to_string(boardTop)});
    if (!rows) return tl::unexpected(rows.error());
    std::vector<BoardEntry> entries;
    for (const auto& row : *rows) entries.push_back({row[0], bigOf(row[1]), numberOf(row[2])});
    return entries;
}

host::Expected<std::vector<PackTotal>> PostgresStore::packTotals(int difficulty) {
    const host::Expected<Rows> rows = run("pack_totals", {std::to_string(difficulty), std::to_string(firstPackRow),
                                                          std::to_string(firstPackRow + packRows - 1),
                                                          std::to_string(packRows), std::to_string(boardTop)});
    if (!rows) return tl::unexpected(rows.error());
    std::vector<PackTotal> totals;
    for (const auto& row : *rows) totals.push_back({row[0], bigOf(row[1])});
    return totals;
}

host::Expected<std::optional<std::string>> PostgresStore::runCode(std::int64_t id) {
    const host::Expected<Rows> rows = run("run_code", {std::to_string(id)});
    if (!rows) return tl::unexpected(rows.error());
    if (rows->empty()) return std::nullopt;
    return (*rows)[0][0];
}

host::Expected<std::vector<PlayerBest>> PostgresStore::bestsOf(std::int64_t player) {
    const host::Expected<Rows> rows = run("bests_of", {std::to_string(player)});
    if (!rows) return tl::unexpected(rows.error());
    std::vector<PlayerBest> bests;
    for (const auto& row : *rows)
        bests.push_back({numberOf(row[0]), numberOf(row[1]), bigOf(row[3]), numberOf(row[2]), 0});
    if (host::Expected<> ranked = rankEach(player, bests); !ranked) return tl::unexpected(ranked.error());
    return bests;
}

host::Expected<std::string> PostgresStore::changeMark() {
    const host::Expected<Rows> rows = run("change_mark", {});
    if (!rows) return tl::unexpected(rows.error());
    return (*rows)[0][0];
}

}  // namespace board
