#include "open_store.h"

#include "postgres_store.h"
#include "sqlite_store.h"

#include <algorithm>
#include <thread>

namespace board {

host::Expected<std::unique_ptr<BoardStore>> openStore(const std::string& db) {
    constexpr std::string_view sqlite = "sqlite:";
    if (db.starts_with(sqlite) && db.size() > sqlite.size()) return SqliteStore::open(db.substr(sqlite.size()));
    if (db.starts_with("postgresql://") || db.starts_with("postgres://")) return PostgresStore::open(db);
    return host::failure("--db is sqlite:PATH or postgresql://...");
}

// The first store makes the schema where it is not there; the others connect side by side.
host::Expected<std::vector<std::unique_ptr<BoardStore>>> openStores(const std::string& db, int connections) {
    const bool postgres = db.starts_with("postgresql://") || db.starts_with("postgres://");
    const auto count = static_cast<std::size_t>(postgres ? std::max(1, connections) : 1);
    std::vector<host::Expected<std::unique_ptr<BoardStore>>> opened(count);
    opened[0] = openStore(db);
    if (!opened[0]) return tl::unexpected(opened[0].error());
    {
        std::vector<std::jthread> threads;
        threads.reserve(count - 1);
        for (std::size_t i = 1; i < count; ++i) threads.emplace_back([&opened, &db, i] { opened[i] = openStore(db); });
    }
    std::vector<std::unique_ptr<BoardStore>> stores;
    stores.reserve(count);
    for (host::Expected<std::unique_ptr<BoardStore>>& store : opened) {
        if (!store) return tl::unexpected(store.error());
        stores.push_back(std::move(*store));
    }
    return stores;
}

}  // namespace board
