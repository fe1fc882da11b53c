#include "history_db.h"

#include "folder_lock.h"
#include "game_values.h"
#include "history_schema.h"
#include "path_text.h"
#include "random_draws.h"
#include "replacing_file.h"
#include "round_columns.h"
#include "statement.h"
#include "transaction.h"
#include "user_files.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

namespace sandbox {

namespace {

using Clock = std::chrono::steady_clock;

// The line for a round that could not be stored.
std::string notRecorded(const std::filesystem::path& path, int code) {
    return fmt::format("History: round not recorded in {}: {}", utf8Text(path), sqlite3_errstr(code));
}

}  // namespace

// Opening a history for recording, one turn at a time: what the turns so far have found.
class HistoryDb::Opener {
public:
    Opener(const std::filesystem::path& path, const HistorySay& say) : path_(path), say_(say) {}

    // One turn, taken while no other program opening a history in the folder takes one: the
    // history is ready, kept out by another connection's lock (try again), or cannot be used.
    [[nodiscard]] host::Expected<SchemaTurn> turn();
    std::unique_ptr<HistoryDb> take() { return std::move(history_); }

private:
    // The first look at the file: bytes that are no SQLite database go aside.
    [[nodiscard]] host::Expected<> lookFirst();
    // Whether the database is this history, read without writing anything, not even what SQLite
    // does to a database as it closes it (the file may be another program's): false while
    // another connection's lock keeps the read out.
    [[nodiscard]] host::Expected<bool> judge();

    const std::filesystem::path& path_;
    const HistorySay& say_;
    std::optional<FileLook> look_;
    bool judged_ = false;  // found empty or a history of this program's
    std::unique_ptr<HistoryDb> history_;
};

host::Expected<> HistoryDb::Opener::lookFirst() {
    look_ = lookAt(path_);
    if (look_->kind == FileLook::NoDatabase) {
        const host::Expected<std::filesystem::path> aside = moveAside(path_);
        if (!aside) {
            return host::failure(
                fmt::format("it is not an SQLite database and cannot be moved aside: {}", aside.error().message));
        }
        say_(
            fmt::format("History: {} is not a round history (not an SQLite database); moved it to {} and started "
                        "a new one",
                        utf8Text(path_), utf8Text(*aside)));
        look_ = FileLook{};
    }
    judged_ = look_->kind != FileLook::Database;
    return {};
}

host::Expected<bool> HistoryDb::Opener::judge() {
    host::Expected<Connection> probe = openUnchanging(path_, *look_);
    if (!probe) return tl::unexpected(std::move(probe.error()));
    HistoryDb looking(OpenedKey{}, std::move(*probe), path_, say_);
    looking.waitNoLaterThan(Clock::now());
    const MarksRead read = readMarksAlone(looking.connection());
    if (read.locked) return false;
    if (!read.marks) return tl::unexpected(read.marks.error());
    if (host::Expected<> ours = isThisHistory(*read.marks); !ours) return tl::unexpected(std::move(ours.error()));
    return true;
}

host::Expected<SchemaTurn> HistoryDb::Opener::turn() {
    if (!look_) {
        if (host::Expected<> looked = lookFirst(); !looked) return tl::unexpected(std::move(looked.error()));
    }
    if (!judged_) {
        const host::Expected<bool> ours = judge();
        if (!ours) return tl::unexpected(ours.error());
        judged_ = *ours;
    }
    if (judged_ && !history_) {
        host::Expected<Connection> db = openWritable(path_);
        if (!db) return tl::unexpected(std::move(db.error()));
        history_ = std::make_unique<HistoryDb>(OpenedKey{}, std::move(*db), path_, say_);
    }
    if (!history_) return SchemaTurn::Locked;
    history_->waitNoLaterThan(Clock::now());
    host::Expected<SchemaTurn> prepared = prepareSchema(history_->connection());
    if (prepared && *prepared == SchemaTurn::Ready) {
        history_->waitNoLaterThan(Clock::time_point::max());
        history_->rememberFile();
    }
    return prepared;
}

std::optional<std::filesystem::path> defaultHistoryPath() {
    return userFileUnderHome("XDG_DATA_HOME", std::filesystem::path(".local") / "share", "history.sqlite");
}

HistoryDb::Recorder HistoryDb::openForRecording(const std::filesystem::path& path, const HistorySay& say,
                                                std::chrono::steady_clock::time_point giveUpBy) {
    if (path.has_parent_path()) {
        host::makeFolders(path.parent_path());
        keepProgramFolderPrivate(path.parent_path());
    }
    const Clock::time_point giveUp = std::min(giveUpBy, Clock::now() + std::chrono::milliseconds(busyTimeoutMs));
    Opener opener(path, say);
    for (;;) {
        host::Expected<SchemaTurn> turn = SchemaTurn::Locked;
        {
            // Programs opening one history take turns, so that one never moves aside the new
            // history that another has just put in place of bytes that both found unusable, nor
            // looks at it half made. A turn never waits for SQLite's locks, as others (the
            // configuration's writer) take turns in the folder too: where a lock keeps it out,
            // it ends, and the next turn tries again. A program that holds the folder's lock for
            // longer than the lock's wait keeps the history out as a connection's lock would.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUp - Clock::now());
            const host::FolderLock takingTurns(
                path.parent_path(), std::clamp(left, std::chrono::milliseconds(0), host::FolderLock::patience));
            if (takingTurns.taken()) turn = opener.turn();
        }
        if (!turn) {
            say(fmt::format("History: cannot use {}: {}; rounds are not recorded", utf8Text(path),
                            turn.error().message));
            return Recorder{};
        }
        if (*turn == SchemaTurn::Ready) return Recorder{opener.take(), false};
        if (Clock::now() >= giveUp) return Recorder{nullptr, true};
        std::this_thread::sleep_for(host::lockRetryInterval);
    }
}

std::unique_ptr<HistoryDb> HistoryDb::open(const std::filesystem::path& path, const HistorySay& say) {
    Recorder recorder = openForRecording(path, say);
    if (recorder.locked) {
        say(fmt::format("History: cannot use {}: another program holds it locked; rounds are not recorded",
                        utf8Text(path)));
    }
    return std::move(recorder.history);
}

bool HistoryDb::heldForItself(const std::filesystem::path& path) {
    return lookAt(path).walMode && walWithoutIndex(path);
}

std::unique_ptr<HistoryDb> HistoryDb::openForReading(const std::filesystem::path& path, const HistorySay& say,
                                                     std::chrono::steady_clock::time_point giveUpBy) {
    auto cannot = [&path, &say](const std::string& reason) {
        say(fmt::format("History: cannot read {}: {}", utf8Text(path), reason));
        return nullptr;
    };
    const FileLook look = lookAt(path);
    if (look.kind == FileLook::Nothing) {
        say(fmt::format("History: no round has been recorded in {} yet", utf8Text(path)));
        return nullptr;
    }
    if (look.kind == FileLook::NoDatabase) return cannot("it is not a round history (not an SQLite database)");
    host::Expected<Connection> db = openUnchanging(path, look);
    if (!db) return cannot(db.error().message);
    auto history = std::make_unique<HistoryDb>(OpenedKey{}, std::move(*db), path, say);
    history->waitNoLaterThan(giveUpBy);
    const MarksRead read = readMarksAlone(history->connection());
    history->waitNoLaterThan(Clock::time_point::max());
    if (read.locked) return cannot("another program holds it locked");
    if (!read.marks) return cannot(read.marks.error().message);
    const Marks& marks = *read.marks;
    if (marks.empty()) {
        say(fmt::format("History: no round has been recorded in {} yet", utf8Text(path)));
        return nullptr;
    }
    if (const host::Expected<> ours = isThisHistory(marks); !ours) return cannot(ours.error().message);
    if (marks.version < schemaVersion) {
        return cannot(
            fmt::format("it was written by an older freeplay (schema {}); recording into it brings it up "
                        "to date",
                        marks.version));
    }
    return history;
}

HistoryDb::HistoryDb(OpenedKey, Connection db, std::filesystem::path path, HistorySay say)
    : db_(std::move(db)), path_(std::move(path)), say_(std::move(say)) {
    sqlite3_busy_handler(db_.get(), &HistoryDb::waitForLock, this);
}

HistoryDb::~HistoryDb() {
    insert_.reset();  // finalised before the connection closes
}

void HistoryDb::waitNoLaterThan(std::chrono::steady_clock::time_point until) {
    waitUntil_ = until.time_since_epoch().count();
}

int HistoryDb::waitForLock(void* opaque, int attempts) {
    auto& history = *static_cast<HistoryDb*>(opaque);
    const Clock::time_point now = Clock::now();
    if (attempts == 0) {
        history.lockWaitBegan_ = now;
        if (history.lockWaitStarted_) history.lockWaitStarted_();
    }
    const Clock::time_point giveUp = std::min(history.lockWaitBegan_ + std::chrono::milliseconds(busyTimeoutMs),
                                              Clock::time_point(Clock::duration(history.waitUntil_.load())));
    if (now >= giveUp) return 0;
    std::this_thread::sleep_for(std::min<Clock::duration>(giveUp - now, host::lockRetryInterval));
    return 1;
}

int HistoryDb::store(const RoundRecord& r) {
    if (!insert_) {
        insert_ = std::make_unique<Statement>(
            db_.get(), fmt::format("INSERT INTO rounds ({}, {}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                                   "?12, ?13, ?14, ?15, ?16, ?17)",
                                   recordColumns, blobColumns)
                           .c_str());
    }
    Statement& insert = insert_->reset();
    insert.bind(1, r.endedAtMs).bind(2, r.mode).bind(3, r.packRound);
    insert.bind(4, r.start.Pitch).bind(5, r.start.Yaw).bind(6, r.start.Roll);
    insert.bind(7, r.target.Pitch).bind(8, r.target.Yaw).bind(9, r.target.Roll);
    insert.bind(10, r.ticks).bind(11, r.replay ? 1 : 0).bind(12, r.newBest ? 1 : 0);
    insert.bind(13, r.steeredBy).bind(14, r.difficulty).bind(15, r.entropy).bind(16, r.inputs);
    insert.bind(17, encodeDraws(r.draws));
    const int result = insert.step();
    insert.reset();
    if (result == SQLITE_DONE) {
        ++ownWrites_;
        if (sqlite3_get_autocommit(db_.get())) rememberFile();
    }
    return result;
}

int HistoryDb::storeAll(std::span<const RoundRecord> records) {
    if (records.size() == 1) return store(records.front());
    Transaction transaction(db_.get(), Transaction::Kind::Immediate);
    if (!transaction.open()) return transaction.began();
    const std::int64_t writesBefore = ownWrites_;
    int code = SQLITE_DONE;
    for (const RoundRecord& record : records) {
        if ((code = store(record)) != SQLITE_DONE) break;
    }
    if (code == SQLITE_DONE && (code = transaction.commit()) == SQLITE_OK) {
        rememberFile();
        return SQLITE_DONE;
    }
    ownWrites_ = writesBefore;  // rolled back as the transaction goes
    return code;
}

host::Expected<std::int64_t> HistoryDb::add(const RoundRecord& record) {
    const int result = store(record);
    if (result == SQLITE_DONE) return sqlite3_last_insert_rowid(db_.get());
    return host::failure(notRecorded(path_, result));
}

bool HistoryDb::addAll(const std::vector<RoundRecord>& records) {
    const int result = storeAll(records);
    if (result != SQLITE_DONE) say_(notRecorded(path_, result));
    return result == SQLITE_DONE;
}

void HistoryDb::rememberFile() {
    mark_ = markOf(path_);
    dataVersionSeen_ = dataVersion();
}

std::int64_t HistoryDb::dataVersion() {
    Statement query(db_.get(), "PRAGMA data_version");
    return query.step() == SQLITE_ROW ? query.integer(0) : 0;
}

host::Expected<> HistoryDb::stillAtItsPath() {
    if (!mark_) return {};
    const std::optional<FileMark> now = markOf(path_);
    if (!now) return host::failure("it was deleted or moved away while freeplay recorded into it");
    if (!now->sameFile(*mark_))
        return host::failure("another file was put in its place while freeplay recorded into it");
    if (*now == *mark_) return {};
    // Another connection's checkpoint changes the file as well, but only after it stored rounds.
    const std::int64_t version = dataVersion();
    if (version == dataVersionSeen_) {
        return host::failure("other bytes were written over it while freeplay recorded into it");
    }
    mark_ = now;
    dataVersionSeen_ = version;
    return {};
}

void HistoryDb::abandonFile() {
    lockWaitStarted_ = nullptr;
    waitNoLaterThan(Clock::now());
    const std::optional<FileMark> now = markOf(path_);
    const bool writtenOver = now && mark_ && now->sameFile(*mark_);
    const bool emptied = !writtenOver && sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                                                   nullptr, nullptr) == SQLITE_OK;
    if (!emptied) {
        std::error_code ignored;
        std::filesystem::resize_file(withSuffix(path_, "-wal"), 0, ignored);
    }
    // Closing would otherwise write the -wal into the file at the path, where it is this one.
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    mark_.reset();
}

std::int64_t HistoryDb::changeCount() { return dataVersion() + ownWrites_; }

}  // namespace sandbox
