// The connections a history is opened with: one that reads without changing any file, for the
// read-outs and for a first look at a file that may be another program's, and one that records.
// Each is opened without SQLite's mutex, to be used by one thread at a time.
#pragma once

#include "history_file.h"

#include "failure.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>

namespace sandbox {

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
// A connection, closed when it goes.
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

// Opens the database at `path` read-only without making, changing or deleting a file: or why it
// cannot. Without a -wal, a WAL file is whole in itself, and SQLite reads it as unchanging rather
// than make a -wal and -shm for it. With one (a recording program runs, or one was killed), it
// reads the -wal through the -shm, which it would make where there is none: such a file is
// refused.
[[nodiscard]] host::Expected<Connection> openUnchanging(const std::filesystem::path& path, const FileLook& look);

// Opens the database at `path` to read and write, creating the file where it is missing: for the
// user alone (0600), as the file and its companions are made where they are there (makePrivate).
[[nodiscard]] host::Expected<Connection> openWritable(const std::filesystem::path& path);

}  // namespace sandbox
