// How many rounds a history file holds, read through a fresh connection of the test's own
// (which also reads any -wal beside the file).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>

namespace testing_support {

// The count of the rounds table; -1 where the file cannot be read as a history.
inline std::int64_t storedRounds(const std::filesystem::path& history) {
    sqlite3* db = nullptr;
    std::int64_t count = -1;
    if (sqlite3_open_v2(history.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM rounds", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            count = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

}  // namespace testing_support
