#include "open_store.h"

#include "postgres_store.h"
#include "sqlite_store.h"

namespace board {

host::Expected<std::unique_ptr<BoardStore>> openStore(const std::string& db) {
    constexpr std::string_view sqlite = "sqlite:";
    if (db.starts_with(sqlite) && db.size() > sqlite.size()) return SqliteStore::open(db.substr(sqlite.size()));
    if (db.starts_with("postgresql://") || db.starts_with("postgres://")) return PostgresStore::open(db);
    return host::failure("--db is sqlite:PATH or postgresql://...");
}

}  // namespace board
