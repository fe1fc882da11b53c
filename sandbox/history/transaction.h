// A transaction on a history's connection, rolled back unless committed: the statements inside
// it see one snapshot of the file, and a writer's rounds are stored all together or not at all.
#pragma once

#include <sqlite3.h>

namespace sandbox {

class Transaction {
public:
    enum class Kind {
        Deferred,  // BEGIN: takes the locks as its statements need them
        Immediate  // BEGIN IMMEDIATE: holds the write lock from the start
    };

    explicit Transaction(sqlite3* db, Kind kind = Kind::Deferred);
    // Rolls back a transaction that is still open.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // SQLITE_OK when it began, else SQLite's code for why not.
    int began() const { return began_; }
    bool open() const { return open_; }
    // SQLITE_OK, or SQLite's code for why it could not commit (it is then rolled back as it goes).
    [[nodiscard]] int commit();

private:
    sqlite3* db_;
    int began_;
    bool open_;
};

}  // namespace sandbox
