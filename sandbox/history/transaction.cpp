#include "transaction.h"

#include "statement.h"

namespace sandbox {

namespace {

// Runs one statement that returns no rows (BEGIN, COMMIT, ROLLBACK): SQLITE_OK or SQLite's code.
[[nodiscard]] int run(sqlite3* db, const char* sql) {
    Statement statement(db, sql);
    const int result = statement.step();
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

}  // namespace

Transaction::Transaction(sqlite3* db, Kind kind)
    : db_(db), began_(run(db, kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN")), open_(began_ == SQLITE_OK) {}

Transaction::~Transaction() {
    if (open_) static_cast<void>(run(db_, "ROLLBACK"));
}

int Transaction::commit() {
    const int result = run(db_, "COMMIT");
    open_ = result != SQLITE_OK;
    return result;
}

}  // namespace sandbox
