// The history's schema: the migrations that make each version of it, the marks a file carries
// (application id, schema version, its rounds table), and bringing a file up to date.
//
// Index
//   Marks, readMarksAlone  what a file says of itself, read in one snapshot
//   isThisHistory          whether marks are an empty file's or this history's
//   prepareSchema          WAL, then the schema brought to this program's version
//   whyFailed              SQLite's reason, for the user
#pragma once

#include "failure.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

// A rounds table's columns in their order: each name with its declared type.
using Columns = std::vector<std::pair<std::string, std::string>>;

// What a file says of itself: its owner, its schema version, how many objects it holds and its
// rounds table.
struct Marks {
    std::int64_t application = 0;
    std::int64_t version = 0;
    std::int64_t objects = 0;
    Columns columns;

    bool empty() const { return application == 0 && version == 0 && objects == 0; }
};

// What came of reading a file's marks.
struct MarksRead {
    host::Expected<Marks> marks;  // or why they could not be read (whyFailed's)
    bool locked = false;          // they could not as another connection held a lock: try again
};

// Reads the marks in a transaction of their own, so that a file another process is giving its
// schema right now is seen either empty or whole.
[[nodiscard]] MarksRead readMarksAlone(sqlite3* db);

// Whether a file of these marks is empty or this history as some version of it, one this
// program can bring up to date: the reason when not.
[[nodiscard]] host::Expected<> isThisHistory(const Marks& marks);

// What came of a turn at bringing a history's schema up to date, where it did not fail.
enum class SchemaTurn {
    Ready,
    // Another connection holds a lock (that the busy handler is not asked to wait for, as when
    // two connections switch a new file to WAL at once, or past the time allowed): try again.
    Locked
};

// Reads the file's marks, switches it to WAL and brings its schema to this program's version.
// Nothing is written to a file that is not this history (the failure says why it is not). The
// marks are read again inside the write transaction, so two processes opening a new file at
// once create the schema only once.
[[nodiscard]] host::Expected<SchemaTurn> prepareSchema(sqlite3* db);

// Why a statement failed, for the user: a damaged file is said to be one.
std::string whyFailed(sqlite3* db, int code);

}  // namespace sandbox
