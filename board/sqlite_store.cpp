#include "sqlite_store.h"

#include "board_sql.h"
#include "statement.h"

#include <fmt/format.h>

#include <chrono>
#include <iterator>

namespace board {

namespace {

using sandbox::Statement;

// The statements that bring a board of version - 1 to version, run in one transaction that ends
// by setting user_version.
struct Migration {
    int version;
    const char* statements;
};

constexpr Migration migrations[] = {
    {1,
     "CREATE TABLE players ("
     "  id INTEGER PRIMARY KEY,"
     "  name TEXT NOT NULL,"
     "  name_key TEXT NOT NULL UNIQUE,"
     "  key_hash TEXT NOT NULL UNIQUE,"
     "  created_ms INTEGER NOT NULL);"
     "CREATE TABLE runs ("
     "  id INTEGER PRIMARY KEY,"
     "  player_id INTEGER NOT NULL REFERENCES players (id),"
     "  mode INTEGER NOT NULL,"
     "  pack_row INTEGER NOT NULL,"
     "  difficulty INTEGER NOT NULL,"
     "  ticks INTEGER NOT NULL,"
     "  code TEXT NOT NULL,"
     "  submitted_ms INTEGER NOT NULL);"
     "CREATE INDEX runs_by_row ON runs (pack_row, difficulty, ticks, id);"
     "CREATE INDEX runs_by_player ON runs (player_id, pack_row, difficulty, ticks, id);"
     "PRAGMA user_version = 1;"},
    // Each player's best run in each row, kept as runs are added (ties: the earlier run), so that
    // a board's top, a rank and a player's bests are read from it, not worked out from every run.
    {2,
     "CREATE TABLE bests ("
     "  player_id INTEGER NOT NULL REFERENCES players (id),"
     "  pack_row INTEGER NOT NULL,"
     "  difficulty INTEGER NOT NULL,"
     "  ticks INTEGER NOT NULL,"
     "  run_id INTEGER NOT NULL REFERENCES runs (id),"
     "  PRIMARY KEY (player_id, pack_row, difficulty));"
     "CREATE INDEX bests_by_row ON bests (pack_row, difficulty, ticks, run_id);"
     "CREATE TRIGGER runs_keep_best AFTER INSERT ON runs BEGIN "
     "  INSERT INTO bests (player_id, pack_row, difficulty, ticks, run_id) "
     "  VALUES (NEW.player_id, NEW.pack_row, NEW.difficulty, NEW.ticks, NEW.id) "
     "  ON CONFLICT (player_id, pack_row, difficulty) DO UPDATE SET ticks = excluded.ticks, run_id = excluded.run_id "
     "  WHERE excluded.ticks < bests.ticks OR (excluded.ticks = bests.ticks AND excluded.run_id < bests.run_id); "
     "END;"
     "INSERT INTO bests (player_id, pack_row, difficulty, ticks, run_id) "
     "SELECT r.player_id, r.pack_row, r.difficulty, r.ticks, r.id FROM runs r WHERE r.id = (SELECT b.id FROM runs b "
     "WHERE b.player_id = r.player_id AND b.pack_row = r.pack_row AND b.difficulty = r.difficulty "
     "ORDER BY b.ticks, b.id LIMIT 1);"
     "PRAGMA user_version = 2;"},
};
constexpr int schemaVersion = static_cast<int>(std::size(migrations));

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

host::Expected<std::unique_ptr<BoardStore>> SqliteStore::open(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(file.string().c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto store = std::make_unique<SqliteStore>(db);
    if (opened != SQLITE_OK) {
        return host::failure(fmt::format("cannot open the board {}: {}", file.string(), sqlite3_errstr(opened)));
    }
    sqlite3_busy_timeout(db, 5000);
    if (const host::Expected<> ready = store->migrate(); !ready) {
        return host::failure(fmt::format("cannot open the board {}: {}", file.string(), ready.error().message));
    }
    return store;
}

SqliteStore::~SqliteStore() {
    prepared_.clear();  // every statement finalized before the connection is closed
    sqlite3_close(db_);
}

SqliteStore::Use SqliteStore::use(const char* text) {
    std::unique_ptr<Statement>& statement = prepared_[text];
    if (!statement || !statement->ok()) statement = std::make_unique<Statement>(db_, text);
    return Use(*statement);
}

host::Failure SqliteStore::failed() const { return host::Failure{fmt::format("SQLite: {}", sqlite3_errmsg(db_))}; }

host::Expected<> SqliteStore::migrate() {
    if (sqlite3_exec(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;", nullptr,
                     nullptr, nullptr) != SQLITE_OK) {
        return tl::unexpected(failed());
    }
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return tl::unexpected(failed());
    Statement read(db_, "PRAGMA user_version");
    int version = 0;
    if (read.step() == SQLITE_ROW) version = read.number(0);
    if (version > schemaVersion) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return host::failure(fmt::format("it was made by a later quelmara-board (schema version {}; this one knows {})",
                                         version, schemaVersion));
    }
    for (const Migration& migration : migrations) {
        if (migration.version <= version) continue;
        if (sqlite3_exec(db_, migration.statements, nullptr, nullptr, nullptr) != SQLITE_OK) {
            const host::Failure why = failed();
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return tl::unexpected(why);
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return tl::unexpected(failed());
    return {};
}

host::Expected<std::optional<std::int64_t>> SqliteStore::addPlayer(const std::string& name, const std::string& nameKey,
                                                                   const std::string& keyHash) {
    const Use add = use(sql::addPlayer);
    add->bindText(1, name);
    add->bindText(2, nameKey);
    add->bindText(3, keyHash);
    add->bind(4, nowMs());
    const int step = add->step();
    if (step == SQLITE_ROW) {
        const std::int64_t id = add->integer(0);
        // The statement's end commits it: a commit that fails is this call's failure.
        if (add->step() != SQLITE_DONE) return tl::unexpected(failed());
        ++ownChanges_;
        return id;
    }
    if (step == SQLITE_DONE) return std::nullopt;
    return tl::unexpected(failed());
}

host::Expected<std::optional<BoardStore::KeyOwner>> SqliteStore::playerByKeyHash(const std::string& keyHash) {
    const Use find = use(sql::playerByKeyHash);
    find->bindText(1, keyHash);
    const int step = find->step();
    if (step == SQLITE_ROW) return KeyOwner{find->integer(0), find->text(1), find->text(2)};
    if (step == SQLITE_DONE) return std::nullopt;
    return tl::unexpected(failed());
}

host::Expected<std::optional<std::int64_t>> SqliteStore::playerByName(const std::string& nameKey, std::string& name) {
    const Use find = use(sql::playerByName);
    find->bindText(1, nameKey);
    const int step = find->step();
    if (step == SQLITE_ROW) {
        name = find->text(1);
        return find->integer(0);
    }
    if (step == SQLITE_DONE) return std::nullopt;
    return tl::unexpected(failed());
}

host::Expected<std::int64_t> SqliteStore::addRun(const NewRun& run) {
    const Use add = use(sql::addRun);
    add->bind(1, run.player).bind(2, run.mode).bind(3, run.packRow).bind(4, run.difficulty).bind(5, run.ticks);
    add->bindText(6, run.code);
    add->bind(7, nowMs());
    if (add->step() != SQLITE_ROW) return tl::unexpected(failed());
    const std::int64_t id = add->integer(0);
    // The statement's end commits it: a commit that fails is this call's failure.
    if (add->step() != SQLITE_DONE) return tl::unexpected(failed());
    ++ownChanges_;
    return id;
}

host::Expected<int> SqliteStore::rankOf(std::int64_t player, int packRow, int difficulty, int ticks) {
    const Use count = use(sql::rankOf);
    count->bind(1, packRow).bind(2, difficulty).bind(3, ticks).bind(4, player);
    if (count->step() != SQLITE_ROW) return tl::unexpected(failed());
    return 1 + count->number(0);
}

host::Expected<std::vector<BoardEntry>> SqliteStore::top(int packRow, int difficulty) {
    const Use list = use(sql::top);
    list->bind(1, packRow).bind(2, difficulty).bind(3, boardTop);
    std::vector<BoardEntry> entries;
    int step = SQLITE_OK;
    while ((step = list->step()) == SQLITE_ROW) entries.push_back({list->text(0), list->integer(1), list->number(2)});
    if (step != SQLITE_DONE) return tl::unexpected(failed());
    return entries;
}

host::Expected<std::vector<PackTotal>> SqliteStore::packTotals(int difficulty) {
    const Use list = use(sql::packTotals);
    list->bind(1, difficulty).bind(2, firstPackRow).bind(3, firstPackRow + packRows - 1).bind(4, packRows);
    list->bind(5, boardTop);
    std::vector<PackTotal> totals;
    int step = SQLITE_OK;
    while ((step = list->step()) == SQLITE_ROW) totals.push_back({list->text(0), list->integer(1)});
    if (step != SQLITE_DONE) return tl::unexpected(failed());
    return totals;
}

host::Expected<std::optional<std::string>> SqliteStore::runCode(std::int64_t run) {
    const Use find = use(sql::runCode);
    find->bind(1, run);
    const int step = find->step();
    if (step == SQLITE_ROW) return find->text(0);
    if (step == SQLITE_DONE) return std::nullopt;
    return tl::unexpected(failed());
}

host::Expected<std::vector<PlayerBest>> SqliteStore::bestsOf(std::int64_t player) {
    const Use list = use(sql::bestsOf);
    list->bind(1, player);
    std::vector<PlayerBest> bests;
    int step = SQLITE_OK;
    while ((step = list->step()) == SQLITE_ROW) {
        bests.push_back({list->number(0), list->number(1), list->integer(3), list->number(2), 0});
    }
    if (step != SQLITE_DONE) return tl::unexpected(failed());
    if (host::Expected<> ranked = rankEach(player, bests); !ranked) return tl::unexpected(ranked.error());
    return bests;
}

host::Expected<std::string> SqliteStore::changeMark() {
    const Use version = use(sql::sqliteChangeMark);
    if (version->step() != SQLITE_ROW) return tl::unexpected(failed());
    return fmt::format("{} {}", version->integer(0), ownChanges_);
}

}  // namespace board
