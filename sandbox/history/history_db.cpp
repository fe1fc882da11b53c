#include "history_db.h"

#include "folder_lock.h"
#include "round_columns.h"
#include "round_indexes.h"
#include "statement.h"
#include "user_files.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace sandbox {

namespace {

// One step of the schema: the statements that bring a history of version - 1 to version. Each
// ends by setting user_version, and they run in the transaction that read the old version.
struct Migration {
    int version;
    const char* statements;
};

constexpr Migration migrations[] = {
    {1,
     "CREATE TABLE rounds ("
     "  id INTEGER PRIMARY KEY,"
     "  ended_at_ms INTEGER NOT NULL,"
     "  mode INTEGER NOT NULL,"
     "  pack_round INTEGER NOT NULL,"
     "  start_pitch INTEGER NOT NULL, start_yaw INTEGER NOT NULL, start_roll INTEGER NOT NULL,"
     "  target_pitch INTEGER NOT NULL, target_yaw INTEGER NOT NULL, target_roll INTEGER NOT NULL,"
     "  ticks INTEGER NOT NULL,"
     "  replay INTEGER NOT NULL,"
     "  new_best INTEGER NOT NULL,"
     "  steered_by INTEGER NOT NULL,"
     "  difficulty INTEGER NOT NULL,"
     "  entropy BLOB NOT NULL,"
     "  inputs BLOB NOT NULL);"
     "CREATE INDEX rounds_by_pack_round ON rounds (pack_round, id, ticks);"
     "CREATE INDEX rounds_by_end ON rounds (ended_at_ms, id, pack_round, ticks);"
     "PRAGMA application_id = 1363955016;"
     "PRAGMA user_version = 1;"},
};
static_assert(std::size(migrations) == HistoryDb::schemaVersion, "one migration for each schema version");
static_assert(HistoryDb::applicationId == 1363955016, "the first migration writes the application id");

enum class OpenOutcome {
    Ready,
    NotAHistory,
    Newer,
    // Another process holds a lock that the busy handler is not asked to wait for (two
    // connections switching a new file to WAL at once); trying again shortly succeeds.
    Busy,
    Failed
};

bool isCorruption(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What a file says of itself: its owner, its schema version and how many objects it holds.
struct Marks {
    std::int64_t application = 0;
    std::int64_t version = 0;
    std::int64_t objects = 0;
};

// Reads the file's marks, switches it to WAL and brings its schema to this program's version.
// Nothing is written to a file that is not a history. The marks are read together in one
// snapshot, so a file that another process is giving its schema right now is seen either empty
// or whole, never half made; and they are read again inside the write transaction, so two
// processes opening a new file at once create the schema only once.
[[nodiscard]] OpenOutcome prepareSchema(sqlite3* db, std::string& reason) {
    auto fail = [db, &reason](int code) {
        reason = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if ((code & 0xff) == SQLITE_BUSY) return OpenOutcome::Busy;
        return isCorruption(code) ? OpenOutcome::NotAHistory : OpenOutcome::Failed;
    };
    auto readNumber = [db](const char* sql, std::int64_t& value) {
        Statement query(db, sql);
        const int result = query.step();
        if (result == SQLITE_ROW) value = query.integer(0);
        return result == SQLITE_ROW ? SQLITE_OK : result;
    };
    // Called inside a transaction, which keeps the three reads on one snapshot.
    auto readMarks = [&readNumber](Marks& marks) {
        int code = SQLITE_OK;
        if ((code = readNumber("PRAGMA application_id", marks.application)) != SQLITE_OK) return code;
        if ((code = readNumber("PRAGMA user_version", marks.version)) != SQLITE_OK) return code;
        return readNumber("SELECT count(*) FROM sqlite_schema", marks.objects);
    };
    auto judge = [&reason](const Marks& marks) {
        const bool empty = marks.application == 0 && marks.version == 0 && marks.objects == 0;
        if (!empty && marks.application != HistoryDb::applicationId) {
            reason = "it is another program's database";
            return OpenOutcome::NotAHistory;
        }
        if (marks.version > HistoryDb::schemaVersion) {
            reason = fmt::format("it was written by a newer freeplay (schema {}, this one knows {})", marks.version,
                                 HistoryDb::schemaVersion);
            return OpenOutcome::Newer;
        }
        return OpenOutcome::Ready;
    };

    Marks marks;
    int code = SQLITE_OK;
    if ((code = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(code);
    if ((code = readMarks(marks)) != SQLITE_OK) return fail(code);
    if ((code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(code);
    if (const OpenOutcome outcome = judge(marks); outcome != OpenOutcome::Ready) return outcome;

    if ((code = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(code);
    if ((code = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(code);
    if ((code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(code);
    if ((code = readMarks(marks)) != SQLITE_OK) return fail(code);
    if (const OpenOutcome outcome = judge(marks); outcome != OpenOutcome::Ready) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return outcome;
    }
    for (const Migration& migration : migrations) {
        if (migration.version <= marks.version) continue;
        code = sqlite3_exec(db, migration.statements, nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) return fail(code);
    }
    if ((code = sqlite3_exec(db, readOutIndexes, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(code);
    if ((code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(code);
    return OpenOutcome::Ready;
}

// A name beside the file that nothing has taken yet, and the file moved there without ever
// replacing another (a hard link fails where the name exists).
[[nodiscard]] std::filesystem::path moveAside(const std::filesystem::path& path, std::string& error) {
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::filesystem::path aside = path;
        aside += attempt == 1 ? std::string(".corrupt") : fmt::format(".corrupt-{}", attempt);
        std::error_code failure;
        if (std::filesystem::exists(aside, failure)) continue;
#if !defined(_WIN32)
        if (::link(path.c_str(), aside.c_str()) != 0) {
            if (errno == EEXIST) continue;
            std::filesystem::rename(path, aside, failure);
        } else {
            std::filesystem::remove(path, failure);
        }
#else
        std::filesystem::rename(path, aside, failure);
#endif
        if (failure) {
            error = failure.message();
            return {};
        }
        // A journal of the old file must not be applied to the new one.
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path companion = path;
            companion += suffix;
            std::filesystem::path companionAside = aside;
            companionAside += suffix;
            if (std::filesystem::exists(companion, failure))
                std::filesystem::rename(companion, companionAside, failure);
        }
        return aside;
    }
    error = "every .corrupt name beside it is taken";
    return {};
}

}  // namespace

std::filesystem::path defaultHistoryPath() {
    return userFile("XDG_DATA_HOME", std::filesystem::path(".local") / "share", "history.sqlite");
}

std::unique_ptr<HistoryDb> HistoryDb::open(const std::filesystem::path& path, const HistorySay& say) {
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    // Programs opening one history take turns, so that one never moves aside the new history that
    // another has just put in place of a file that both found unusable.
    const host::FolderLock turn(path.parent_path());
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        const int opened =
            sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        std::string reason;
        OpenOutcome outcome = OpenOutcome::Failed;
        if (opened == SQLITE_OK) {
            sqlite3_busy_timeout(db, busyTimeoutMs);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
            while ((outcome = prepareSchema(db, reason)) == OpenOutcome::Busy &&
                   std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } else {
            reason = db ? sqlite3_errmsg(db) : "out of memory";
        }
        if (outcome == OpenOutcome::Ready) return std::make_unique<HistoryDb>(OpenedKey{}, db, path, say);
        sqlite3_close(db);
        if (outcome != OpenOutcome::NotAHistory || attempt > 0) {
            say(fmt::format("History: cannot use {}: {}; rounds are not recorded", path.string(), reason));
            return nullptr;
        }
        std::string moveError;
        const std::filesystem::path aside = moveAside(path, moveError);
        if (aside.empty()) {
            say(
                fmt::format("History: {} is not a round history ({}) and cannot be moved aside: {}; rounds are not "
                            "recorded",
                            path.string(), reason, moveError));
            return nullptr;
        }
        say(fmt::format("History: {} is not a round history ({}); moved it to {} and started a new one", path.string(),
                        reason, aside.string()));
    }
    return nullptr;
}

std::unique_ptr<HistoryDb> HistoryDb::openForReading(const std::filesystem::path& path, const HistorySay& say) {
    return open(path, say);
}

HistoryDb::HistoryDb(OpenedKey, sqlite3* db, std::filesystem::path path, HistorySay say)
    : db_(db),
      path_(std::move(path)),
      say_(std::move(say)),
      insert_(std::make_unique<Statement>(
          db_, fmt::format(
                   "INSERT INTO rounds ({}, {}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
                   "?15, ?16)",
                   recordColumns, blobColumns)
                   .c_str())) {}

HistoryDb::~HistoryDb() {
    insert_.reset();
    sqlite3_close(db_);
}

std::int64_t HistoryDb::add(const RoundRecord& r, std::string* error) {
    std::lock_guard lock(insertMutex_);
    Statement& insert = insert_->reset();
    insert.bind(1, r.endedAtMs).bind(2, r.mode).bind(3, r.packRound);
    insert.bind(4, r.start.Pitch).bind(5, r.start.Yaw).bind(6, r.start.Roll);
    insert.bind(7, r.target.Pitch).bind(8, r.target.Yaw).bind(9, r.target.Roll);
    insert.bind(10, r.ticks).bind(11, r.replay ? 1 : 0).bind(12, r.newBest ? 1 : 0);
    insert.bind(13, r.steeredBy).bind(14, r.difficulty).bind(15, r.entropy).bind(16, r.inputs);
    const int result = insert.step();
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    insert.reset();
    if (result != SQLITE_DONE) {
        std::string message =
            fmt::format("History: round not recorded in {}: {}", path_.string(), sqlite3_errstr(result));
        if (error)
            *error = std::move(message);
        else
            say_(message);
        return 0;
    }
    ++ownWrites_;
    return id;
}

bool HistoryDb::addAll(const std::vector<RoundRecord>& records) {
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    for (const RoundRecord& record : records) {
        if (add(record) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<RoundRecord> HistoryDb::round(std::int64_t id) {
    Statement query(db_,
                    fmt::format("SELECT id, {}, {} FROM rounds WHERE id = ?1", recordColumns, blobColumns).c_str());
    query.bind(1, id);
    if (query.step() != SQLITE_ROW) return std::nullopt;
    std::optional<RoundRecord> read = readRound(query);
    if (!read) return std::nullopt;
    RoundRecord record = std::move(*read);
    record.entropy = query.bytes(entropyColumn);
    record.inputs = query.bytes(inputsColumn);
    return record;
}

std::int64_t HistoryDb::changeCount() {
    Statement query(db_, "PRAGMA data_version");
    return (query.step() == SQLITE_ROW ? query.integer(0) : 0) + ownWrites_;
}

}  // namespace sandbox
