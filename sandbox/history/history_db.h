// The round history: an SQLite file of every finished round.
//
// Index
//   HistoryDb::openForRecording  open or create the file; bytes that are no database go aside
//   HistoryDb::openForReading    open it read-only, for the read-outs, changing no file
//   HistoryDb::add               store one round (its own transaction, committed at once)
// The summaries the read-outs take from it are in history_queries.h; the file's handling before
// SQLite opens it in history_file.h, the schema in history_schema.h, the connections in
// history_connection.h.
//
// The file runs in WAL mode with a busy timeout, so several freeplay processes can record into
// it at once. Its schema carries a version (PRAGMA user_version) and an application id; opening
// brings an older schema up to date step by step, after checking that the rounds table is the one
// that version makes. Another program's database, or a damaged one, is refused and left as it is.
// Only prepared statements touch the data. Each connection is used by one thread at a time.
#pragma once

#include "file_mark.h"
#include "history_connection.h"
#include "round_record.h"

#include "failure.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sandbox {

class Statement;

// One line for the user, as the history's messages go out.
using HistorySay = std::function<void(const std::string&)>;

class HistoryDb {
public:
    // The schema version this program writes.
    static constexpr int schemaVersion = 2;
    // Marks the file as a Quelmara history ("QLMH").
    static constexpr std::int32_t applicationId = 0x514C4D48;
    // How long a statement waits for another process's write to finish.
    static constexpr int busyTimeoutMs = 10000;

    // What came of opening a history for recording: the history, or nothing, when it cannot be
    // had (the reason said) or, silently, when another connection holds the file locked.
    struct Recorder {
        std::unique_ptr<HistoryDb> history;
        bool locked = false;  // try again later
    };

    // Opens the history at `path` for recording, creating it (and its folder) when missing. Bytes
    // that are no SQLite database get one message and go aside to PATH.corrupt (PATH.corrupt-2,
    // ... where one is taken), with their -wal, -shm and -journal, and a new history takes their
    // place. A database that is not this history (another program's, a damaged one, one whose
    // tables do not match its version, a newer freeplay's) is refused, unchanged, with one line.
    // Waits for another connection's lock until `giveUpBy`, one busy timeout at most.
    [[nodiscard]] static Recorder openForRecording(
        const std::filesystem::path& path, const HistorySay& say,
        std::chrono::steady_clock::time_point giveUpBy = std::chrono::steady_clock::time_point::max());
    // openForRecording, with a history locked by another connection said and given up.
    [[nodiscard]] static std::unique_ptr<HistoryDb> open(const std::filesystem::path& path, const HistorySay& say);

    // Opens the history at `path` for the read-outs: read-only, and never creating, moving or
    // changing a file. Nothing, with a line said, when it cannot be read, is not this history or
    // has no round yet. Another connection's lock on the file is waited for until `giveUpBy`, one
    // busy timeout at most (the file cannot be read then).
    [[nodiscard]] static std::unique_ptr<HistoryDb> openForReading(
        const std::filesystem::path& path, const HistorySay& say,
        std::chrono::steady_clock::time_point giveUpBy = std::chrono::steady_clock::time_point::max());
    // Whether another connection holds the history for itself just now (its -wal has no -shm, which
    // a reader would have to make): openForReading refuses it then, and a reader that can wait
    // tries again once this is false.
    [[nodiscard]] static bool heldForItself(const std::filesystem::path& path);

    // Only the openings can make the key, so only they make a HistoryDb.
    class OpenedKey {
        friend class HistoryDb;
        OpenedKey() = default;
    };
    HistoryDb(OpenedKey, Connection db, std::filesystem::path path, HistorySay say);
    ~HistoryDb();
    HistoryDb(const HistoryDb&) = delete;
    HistoryDb& operator=(const HistoryDb&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Stores the round and returns its id, or the line that says why it cannot be stored.
    [[nodiscard]] host::Expected<std::int64_t> add(const RoundRecord& record);
    // Stores the round: SQLITE_DONE, or SQLite's code for why not (SQLITE_BUSY where another
    // connection held the file locked for longer than the wait allowed).
    [[nodiscard]] int store(const RoundRecord& record);
    // The rounds in one transaction, in order, as the writer hands them over: SQLITE_DONE with
    // all of them stored, else SQLite's code for why (none of them is stored then).
    [[nodiscard]] int storeAll(std::span<const RoundRecord> records);
    // Several rounds in one transaction (storeAll), for imports and benchmarks; false, with the
    // line said, when they cannot be stored (none is then).
    [[nodiscard]] bool addAll(const std::vector<RoundRecord>& records);
    // Changes whenever another connection (this process's or another's) has stored rounds; a
    // reader caches what it read until this moves.
    std::int64_t changeCount();

    // Whether the file at the path is still the one this connection opened for recording (by
    // device and inode, taken as it was opened) and was last seen to be: not deleted, moved away,
    // replaced by another, or written over by other bytes (its size or time changed while no
    // connection of the history stored anything). The reason when not: recording must stop, and
    // abandonFile() be called. Check it before each transaction that writes, as nothing else
    // stops SQLite writing into a -wal that now sits beside another file.
    [[nodiscard]] host::Expected<> stillAtItsPath();
    // For a file stillAtItsPath() found gone: the -wal at the path is left empty, so that nothing
    // of the file this connection held is ever read into the one at the path now (or into the
    // next one made there). What the -wal held goes into the file held, where it was moved or
    // deleted (a moved history keeps every round), or nowhere, where other bytes were written
    // over it. Nothing is written through the connection after this; destroy it.
    void abandonFile();

    // Called, on the thread of the statement, when a statement starts to wait for another
    // connection's lock.
    void onLockWait(std::function<void()> started) { lockWaitStarted_ = std::move(started); }

    // Statements wait for another connection's lock until `until` at the latest (and each wait for
    // one busy timeout at most). Any thread may call it, to cut short a wait in progress.
    void waitNoLaterThan(std::chrono::steady_clock::time_point until);

    // The connection, for the statements of the read-outs (history_queries.h). Use it on one
    // thread at a time: it is opened without SQLite's mutex.
    sqlite3* connection() const { return db_.get(); }

private:
    class Opener;

    // SQLite's busy handler: waits a little and says whether to try again.
    static int waitForLock(void* history, int attempts);
    // Takes the mark of the file at the path, as this connection opens it for recording or has
    // just stored rounds into it.
    void rememberFile();
    // PRAGMA data_version: changes when another connection has stored something.
    std::int64_t dataVersion();

    Connection db_;
    std::filesystem::path path_;
    HistorySay say_;
    std::atomic<std::int64_t> ownWrites_ = 0;
    std::unique_ptr<Statement> insert_;  // prepared at the first add
    std::chrono::steady_clock::time_point lockWaitBegan_;
    std::function<void()> lockWaitStarted_;
    std::optional<FileMark> mark_;  // the file recorded into, as last seen; none for a reader
    std::int64_t dataVersionSeen_ = 0;
    std::atomic<std::chrono::steady_clock::rep> waitUntil_ =
        std::chrono::steady_clock::time_point::max().time_since_epoch().count();
};

// Where the history lives by default: $XDG_DATA_HOME/quelmara/history.sqlite, or
// ~/.local/share/quelmara/history.sqlite; nothing without either variable.
std::optional<std::filesystem::path> defaultHistoryPath();

}  // namespace sandbox
