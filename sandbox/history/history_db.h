// The round history: an SQLite file of every finished round.
//
// Index
//   HistoryDb::open          open or create the file; a corrupt or foreign one is moved aside
//   HistoryDb::add           store one round (its own transaction, committed at once)
//   HistoryDb::round         one round with its inputs, for a playback
// The summaries the read-outs take from it are in history_queries.h.
//
// The file runs in WAL mode with a busy timeout, so several freeplay processes can record into
// it at once. Its schema carries a version (PRAGMA user_version) and an application id; opening
// brings an older schema up to date step by step. Only prepared statements touch the data.
#pragma once

#include "round_record.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace sandbox {

class Statement;

// One line for the user, as the history's messages go out.
using HistorySay = std::function<void(const std::string&)>;

class HistoryDb {
public:
    // The schema version this program writes.
    static constexpr int schemaVersion = 1;
    // Marks the file as a Quelmara history ("QLMH").
    static constexpr std::int32_t applicationId = 0x514C4D48;
    // How long a statement waits for another process's write to finish.
    static constexpr int busyTimeoutMs = 10000;

    // Opens the history at `path`, creating it (and its folder) when missing. A file that is not
    // a history (corrupt, or another program's database) gets one message, is moved aside to
    // PATH.corrupt (PATH.corrupt-2, ... when that exists) and a new, empty history takes its
    // place. Nothing when no history can be had at all (the reason said); a history written by
    // a newer freeplay is left alone.
    [[nodiscard]] static std::unique_ptr<HistoryDb> open(const std::filesystem::path& path, const HistorySay& say);

    // Opens the history at `path` for the read-outs: read-only, and never creating, moving or
    // changing a file. Nothing, with a line said, when it cannot be read.
    [[nodiscard]] static std::unique_ptr<HistoryDb> openForReading(const std::filesystem::path& path,
                                                                   const HistorySay& say);

    // Only open() can make the key, so only open() makes a HistoryDb.
    class OpenedKey {
        friend class HistoryDb;
        OpenedKey() = default;
    };
    HistoryDb(OpenedKey, sqlite3* db, std::filesystem::path path, HistorySay say);
    ~HistoryDb();
    HistoryDb(const HistoryDb&) = delete;
    HistoryDb& operator=(const HistoryDb&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Stores the round and returns its id; 0 when it cannot be stored, with a message said or,
    // when `error` is given, left there (for a caller on another thread than the messages').
    // Any thread may add; SQLite serialises the connection.
    [[nodiscard]] std::int64_t add(const RoundRecord& record, std::string* error = nullptr);
    // Several rounds in one transaction, for imports and benchmarks.
    [[nodiscard]] bool addAll(const std::vector<RoundRecord>& records);
    // The round of that id with its inputs and random bytes, or nothing.
    [[nodiscard]] std::optional<RoundRecord> round(std::int64_t id);
    // Changes whenever another connection (this process's or another's) has stored rounds; a
    // reader caches what it read until this moves.
    std::int64_t changeCount();

    // The connection, for the statements of the read-outs (history_queries.h). Use it on one
    // thread at a time.
    sqlite3* connection() const { return db_; }

private:
    sqlite3* db_;
    std::filesystem::path path_;
    HistorySay say_;
    std::atomic<std::int64_t> ownWrites_ = 0;
    std::mutex insertMutex_;
    std::unique_ptr<Statement> insert_;
};

// Where the history lives by default: $XDG_DATA_HOME/quelmara/history.sqlite, or
// ~/.local/share/quelmara/history.sqlite.
std::filesystem::path defaultHistoryPath();

}  // namespace sandbox
