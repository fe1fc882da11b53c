// The history's file as a file, before SQLite opens it: what its first bytes say it is, the files
// SQLite keeps beside it, and moving bytes that are no database out of the way.
//
// Index
//   historyCompanionSuffixes  the files beside a history that belong to it
//   sqliteFileName            a path as SQLite takes file names
//   FileLook, lookAt          what a file's header says of it
//   walWithoutIndex           a -wal with no -shm beside it
//   makePrivate               the file and its companions the user's alone
//   moveAside                 the file and its companions to a free .corrupt name
#pragma once

#include "failure.h"

#include <filesystem>
#include <string>

namespace sandbox {

// The files SQLite keeps beside a history while it works on it: PATH-wal, PATH-shm, PATH-journal.
// They belong to the history: moved with it, never written over.
inline constexpr const char* historyCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// The path with `suffix` after its file name (PATH-wal, PATH.corrupt).
std::filesystem::path withSuffix(std::filesystem::path path, const char* suffix);

// A path as SQLite takes file names: UTF-8, whatever the system's own encoding of paths (wide
// on Windows).
std::string sqliteFileName(const std::filesystem::path& path);

// What a file's first bytes say of it, read before SQLite opens it: SQLite takes a file that is
// no database for one, and may delete a journal beside it when it closes it.
struct FileLook {
    enum Kind {
        Nothing,
        Database,
        NoDatabase
    } kind = Nothing;      // Nothing: missing or empty
    bool walMode = false;  // a database that keeps a -wal
};

// Reads the first bytes through SQLite's own file layer rather than a descriptor of ours: closing
// one on a file that this process's connections have open would drop their POSIX locks, and
// another process could then checkpoint and delete the -wal under them. A file that cannot be
// read is taken for a database, SQLite's to report.
FileLook lookAt(const std::filesystem::path& path);

// A -wal with no -shm beside it: a connection that holds the file for itself keeps its index in
// its own memory (or one was killed so).
bool walWithoutIndex(const std::filesystem::path& path);

// Makes the file and its companions that are there the user's alone, as a history is: their
// group and others lose what they may do (0644 becomes 0600; an older freeplay made them so),
// where they are the user's own regular files. Another user who could open the -shm could lock
// it and stop every recording. SQLite makes the companions with the file's mode.
void makePrivate(const std::filesystem::path& path);

// Moves the file, with the companions beside it, to the first .corrupt name beside it that is
// free for them all (PATH.corrupt, PATH.corrupt-2, ...), never replacing a file, and makes them
// private (makePrivate); returns that name, or why it cannot.
[[nodiscard]] host::Expected<std::filesystem::path> moveAside(const std::filesystem::path& path);

}  // namespace sandbox
