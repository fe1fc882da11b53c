#include "history_db.h"

#include "folder_lock.h"
#include "round_columns.h"
#include "round_indexes.h"
#include "statement.h"
#include "user_files.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace sandbox {

namespace {

// A path as SQLite takes file names: UTF-8, whatever the system's own encoding of paths (wide
// on Windows).
std::string sqliteFileName(const std::filesystem::path& path) {
#if defined(_WIN32)
    const std::u8string name = path.u8string();
    return {name.begin(), name.end()};
#else
    return path.string();
#endif
}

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

// What came of a turn at bringing a history's schema up to date, where it did not fail.
enum class SchemaTurn {
    Ready,
    // Another connection holds a lock (that the busy handler is not asked to wait for, as when
    // two connections switch a new file to WAL at once, or past the time allowed): try again.
    Locked
};

bool isCorruption(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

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
// another process could then checkpoint and delete the -wal under them.
FileLook lookAt(const std::filesystem::path& path) {
    static constexpr char header[] = "SQLite format 3";  // with its '\0', the first 16 bytes
    std::error_code failure;
    if (!std::filesystem::exists(path, failure)) return {};
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    const char* name = sqlite3_create_filename(sqliteFileName(failure ? path : absolute).c_str(), "", "", 0, nullptr);
    auto* file = static_cast<sqlite3_file*>(sqlite3_malloc(vfs ? vfs->szOsFile : 0));
    int flags = 0;
    // A file that cannot be read is SQLite's to report.
    FileLook look{FileLook::Database, false};
    if (vfs && name && file &&
        vfs->xOpen(vfs, name, file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags) == SQLITE_OK) {
        sqlite3_int64 size = 0;
        char bytes[20] = {};
        if (file->pMethods->xFileSize(file, &size) == SQLITE_OK && size == 0) {
            look = {};
        } else {
            // A short read fills the rest with zeros.
            const int read = file->pMethods->xRead(file, bytes, sizeof bytes, 0);
            if ((read == SQLITE_OK || read == SQLITE_IOERR_SHORT_READ)) {
                const bool isDatabase =
                    size >= static_cast<sqlite3_int64>(sizeof header) && std::memcmp(bytes, header, sizeof header) == 0;
                // The file format's write and read versions: 2 for WAL.
                look = isDatabase ? FileLook{FileLook::Database, bytes[18] == 2 || bytes[19] == 2}
                                  : FileLook{FileLook::NoDatabase, false};
            }
        }
        file->pMethods->xClose(file);
    }
    sqlite3_free(file);
    sqlite3_free_filename(name);
    return look;
}

std::filesystem::path withSuffix(std::filesystem::path path, const char* suffix) {
    path += suffix;
    return path;
}

// Between turns at opening a history that another connection holds locked.
constexpr std::chrono::milliseconds lockRetryPause{5};

// A rounds table's columns in their order: each name with its declared type.
using Columns = std::vector<std::pair<std::string, std::string>>;

const std::string* typeOf(const Columns& columns, const std::string& name) {
    const auto found = std::find_if(columns.begin(), columns.end(), [&name](const auto& c) { return c.first == name; });
    return found == columns.end() ? nullptr : &found->second;
}

// Reads the columns of the rounds table (none where there is no such table).
[[nodiscard]] int readColumns(sqlite3* db, Columns& columns) {
    columns.clear();
    Statement info(db, "SELECT name, type FROM pragma_table_info('rounds')");
    int result = SQLITE_OK;
    while ((result = info.step()) == SQLITE_ROW) columns.emplace_back(info.text(0), info.text(1));
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

// The rounds table as schema `version`'s migrations make it, made in memory.
Columns columnsOfVersion(int version) {
    Columns columns;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        for (const Migration& migration : migrations) {
            if (migration.version <= version) {
                static_cast<void>(sqlite3_exec(db, migration.statements, nullptr, nullptr, nullptr) == SQLITE_OK);
            }
        }
        static_cast<void>(readColumns(db, columns));
    }
    sqlite3_close(db);
    return columns;
}

bool sameType(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Whether a rounds table is as schema `version` makes it; what is wrong with it when not.
host::Expected<> tableMatches(const Columns& columns, int version) {
    if (columns.empty()) return host::failure(fmt::format("it has no rounds table, which schema {} makes", version));
    const Columns made = columnsOfVersion(version);
    for (const auto& [name, type] : made) {
        const std::string* found = typeOf(columns, name);
        if (!found) {
            return host::failure(
                fmt::format("its rounds table is not schema {}'s: column {} is missing", version, name));
        }
        if (!sameType(*found, type)) {
            return host::failure(fmt::format("its rounds table is not schema {}'s: column {} is {}, not {}", version,
                                             name, found->empty() ? "untyped" : *found, type));
        }
    }
    for (const auto& [name, type] : columns) {
        if (!typeOf(made, name)) {
            return host::failure(
                fmt::format("its rounds table is not schema {}'s: it has a column {} that schema {} does not make",
                            version, name, version));
        }
    }
    return {};
}

// What a file says of itself: its owner, its schema version, how many objects it holds and its
// rounds table.
struct Marks {
    std::int64_t application = 0;
    std::int64_t version = 0;
    std::int64_t objects = 0;
    Columns columns;

    bool empty() const { return application == 0 && version == 0 && objects == 0; }
};

// Reads the marks; call inside a transaction, which keeps the reads on one snapshot.
[[nodiscard]] int readMarks(sqlite3* db, Marks& marks) {
    auto readNumber = [db](const char* sql, std::int64_t& value) {
        Statement query(db, sql);
        const int result = query.step();
        if (result == SQLITE_ROW) value = query.integer(0);
        return result == SQLITE_ROW ? SQLITE_OK : result;
    };
    int code = SQLITE_OK;
    if ((code = readNumber("PRAGMA application_id", marks.application)) != SQLITE_OK) return code;
    if ((code = readNumber("PRAGMA user_version", marks.version)) != SQLITE_OK) return code;
    if ((code = readNumber("SELECT count(*) FROM sqlite_schema", marks.objects)) != SQLITE_OK) return code;
    return readColumns(db, marks.columns);
}

// Whether a file of these marks is empty or this history as some version of it, one this
// program can bring up to date: the reason when not.
host::Expected<> isThisHistory(const Marks& marks) {
    if (marks.empty()) return {};
    if (marks.application != HistoryDb::applicationId) return host::failure("it is another program's database");
    if (marks.version > HistoryDb::schemaVersion) {
        return host::failure(fmt::format("it was written by a newer freeplay (schema {}, this one knows {})",
                                         marks.version, HistoryDb::schemaVersion));
    }
    if (marks.version < 1) return host::failure("it is marked as a history but has no schema version");
    return tableMatches(marks.columns, static_cast<int>(marks.version));
}

// Reads the marks in a transaction of their own; where that fails, the transaction is the
// caller's to roll back once it has taken the error's message.
[[nodiscard]] int readMarksAlone(sqlite3* db, Marks& marks) {
    int code = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) code = readMarks(db, marks);
    if (code == SQLITE_OK) code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return code;
}

// Why a statement failed, for the user: a damaged file is said to be one.
std::string whyFailed(sqlite3* db, int code) {
    if (isCorruption(code)) return fmt::format("it is damaged ({})", sqlite3_errmsg(db));
    return sqlite3_errmsg(db);
}

// Reads the file's marks, switches it to WAL and brings its schema to this program's version.
// Nothing is written to a file that is not this history. The marks are read together in one
// snapshot, so a file that another process is giving its schema right now is seen either empty
// or whole, never half made; and they are read again inside the write transaction, so two
// processes opening a new file at once create the schema only once.
[[nodiscard]] host::Expected<SchemaTurn> prepareSchema(sqlite3* db) {
    auto fail = [db](int code) -> host::Expected<SchemaTurn> {
        std::string reason = whyFailed(db, code);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if ((code & 0xff) == SQLITE_BUSY) return SchemaTurn::Locked;
        return host::failure(std::move(reason));
    };

    Marks marks;
    int code = SQLITE_OK;
    if ((code = readMarksAlone(db, marks)) != SQLITE_OK) return fail(code);
    if (host::Expected<> judged = isThisHistory(marks); !judged) return tl::unexpected(std::move(judged.error()));

    if ((code = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(code);
    if ((code = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(code);
    if ((code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(code);
    if ((code = readMarks(db, marks)) != SQLITE_OK) return fail(code);
    if (host::Expected<> judged = isThisHistory(marks); !judged) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return tl::unexpected(std::move(judged.error()));
    }
    for (const Migration& migration : migrations) {
        if (migration.version <= marks.version) continue;
        code = sqlite3_exec(db, migration.statements, nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) return fail(code);
    }
    if ((code = sqlite3_exec(db, readOutIndexes, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(code);
    if ((code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(code);
    return SchemaTurn::Ready;
}

// Moves `from` to `to` where nothing has that name, never replacing a file (a hard link fails
// where the name exists); false, with the error, when it cannot.
[[nodiscard]] bool moveToFreeName(const std::filesystem::path& from, const std::filesystem::path& to,
                                  std::error_code& failure) {
#if !defined(_WIN32)
    if (::link(from.c_str(), to.c_str()) == 0) {
        std::filesystem::remove(from, failure);
        return !failure;
    }
    if (errno == EEXIST) {
        failure = std::make_error_code(std::errc::file_exists);
        return false;
    }
#endif
    std::filesystem::rename(from, to, failure);
    return !failure;
}

// Moves the file, with the companions beside it, to the first .corrupt name beside it that is
// free for them all; returns that name, or why it cannot.
[[nodiscard]] host::Expected<std::filesystem::path> moveAside(const std::filesystem::path& path) {
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::filesystem::path aside =
            withSuffix(path, attempt == 1 ? ".corrupt" : fmt::format(".corrupt-{}", attempt).c_str());
        std::error_code failure;
        bool taken = std::filesystem::exists(aside, failure);
        for (const char* suffix : historyCompanionSuffixes)
            taken = taken || std::filesystem::exists(withSuffix(aside, suffix), failure);
        if (taken) continue;
        if (!moveToFreeName(path, aside, failure)) {
            if (failure == std::errc::file_exists) continue;
            return host::failure(failure.message());
        }
        // A journal of the old file goes with it: it must not be applied to the new one.
        for (const char* suffix : historyCompanionSuffixes) {
            const std::filesystem::path companion = withSuffix(path, suffix);
            if (!std::filesystem::exists(companion, failure)) continue;
            if (!moveToFreeName(companion, withSuffix(aside, suffix), failure)) {
                return host::failure(fmt::format("{} stays: {}", companion.string(), failure.message()));
            }
        }
        return aside;
    }
    return host::failure("every .corrupt name beside it is taken");
}

// A file: URI of the path, each byte that a URI would read otherwise escaped. On Windows the
// path goes with forward slashes and its drive's colon as it is ("file:///C:/Users/...").
std::string fileUri(const std::filesystem::path& path) {
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
#if defined(_WIN32)
    std::string uri = "file:///";
    const std::u8string generic = (failure ? path : absolute).generic_u8string();
    const std::string name(generic.begin(), generic.end());
    constexpr char keptAsIs = ':';
#else
    std::string uri = "file://";
    const std::string name = (failure ? path : absolute).string();
    constexpr char keptAsIs = '/';
#endif
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == keptAsIs || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += c;
        } else {
            uri += fmt::format("%{:02X}", byte);
        }
    }
    return uri;
}

// Opens the database at `path` read-only without making, changing or deleting a file: nothing,
// with the reason, where it cannot. Without a -wal, a WAL file is whole in itself, and SQLite
// reads it as unchanging rather than make a -wal and -shm for it. With one (a recording program
// runs, or one was killed), it reads the -wal through the -shm, which it would make where there is
// none.
// A -wal with no -shm beside it: a connection that holds the file for itself keeps its index in
// its own memory (or one was killed so).
bool walWithoutIndex(const std::filesystem::path& path) {
    std::error_code failure;
    return std::filesystem::exists(withSuffix(path, "-wal"), failure) &&
           !std::filesystem::exists(withSuffix(path, "-shm"), failure);
}

host::Expected<sqlite3*> openUnchanging(const std::filesystem::path& path, const FileLook& look) {
    std::error_code failure;
    const bool wal = std::filesystem::exists(withSuffix(path, "-wal"), failure);
    if (look.walMode && walWithoutIndex(path)) {
        return host::failure("its -wal has no -shm beside it, which reading would make");
    }
    const std::string uri = fileUri(path) + (look.walMode && !wal ? "?immutable=1" : "");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        return db;
    }
    std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return host::failure(std::move(reason));
}

}  // namespace

std::optional<std::filesystem::path> defaultHistoryPath() {
    return userFileUnderHome("XDG_DATA_HOME", std::filesystem::path(".local") / "share", "history.sqlite");
}

HistoryDb::Recorder HistoryDb::openForRecording(const std::filesystem::path& path, const HistorySay& say,
                                                std::chrono::steady_clock::time_point giveUpBy) {
    auto cannot = [&path, &say](const std::string& reason) {
        say(fmt::format("History: cannot use {}: {}; rounds are not recorded", path.string(), reason));
        return Recorder{};
    };
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUp = std::min(giveUpBy, Clock::now() + std::chrono::milliseconds(busyTimeoutMs));
    std::optional<FileLook> look;
    bool judged = false;  // the first look found it empty or a history of this program's
    std::unique_ptr<HistoryDb> history;
    for (;;) {
        host::Expected<SchemaTurn> turn = SchemaTurn::Locked;
        {
            // Programs opening one history take turns, so that one never moves aside the new
            // history that another has just put in place of bytes that both found unusable, nor
            // looks at it half made. A turn never waits for SQLite's locks, as others (the
            // configuration's writer) take turns in the folder too: where a lock keeps it out,
            // it ends, and the next turn tries again.
            const host::FolderLock takingTurns(path.parent_path());
            if (!look) {
                look = lookAt(path);
                if (look->kind == FileLook::NoDatabase) {
                    const host::Expected<std::filesystem::path> aside = moveAside(path);
                    if (!aside) {
                        return cannot(fmt::format("it is not an SQLite database and cannot be moved aside: {}",
                                                  aside.error().message));
                    }
                    say(
                        fmt::format("History: {} is not a round history (not an SQLite database); moved it to {} "
                                    "and started a new one",
                                    path.string(), aside->string()));
                    look = FileLook{};
                }
                judged = look->kind != FileLook::Database;
            }
            if (!judged) {
                // A first look that writes nothing, not even what SQLite does to a database as it
                // closes it: the file may be another program's.
                const host::Expected<sqlite3*> probe = openUnchanging(path, *look);
                if (!probe) return cannot(probe.error().message);
                HistoryDb looking(OpenedKey{}, *probe, path, say);
                looking.waitNoLaterThan(Clock::now());
                Marks marks;
                const int code = readMarksAlone(*probe, marks);
                if ((code & 0xff) != SQLITE_BUSY) {
                    if (code != SQLITE_OK) return cannot(whyFailed(*probe, code));
                    if (const host::Expected<> ours = isThisHistory(marks); !ours) return cannot(ours.error().message);
                    judged = true;
                }
            }
            if (judged && !history) {
                sqlite3* db = nullptr;
                const int opened =
                    sqlite3_open_v2(sqliteFileName(path).c_str(), &db,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
                if (opened != SQLITE_OK) {
                    const std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
                    sqlite3_close(db);
                    return cannot(reason);
                }
                history = std::make_unique<HistoryDb>(OpenedKey{}, db, path, say);
            }
            if (history) {
                history->waitNoLaterThan(Clock::now());
                turn = prepareSchema(history->connection());
            }
        }
        if (!turn) return cannot(turn.error().message);
        if (*turn == SchemaTurn::Ready) {
            history->waitNoLaterThan(Clock::time_point::max());
            return Recorder{std::move(history), false};
        }
        if (Clock::now() >= giveUp) return Recorder{nullptr, true};
        std::this_thread::sleep_for(lockRetryPause);
    }
}

std::unique_ptr<HistoryDb> HistoryDb::open(const std::filesystem::path& path, const HistorySay& say) {
    Recorder recorder = openForRecording(path, say);
    if (recorder.locked) {
        say(fmt::format("History: cannot use {}: another program holds it locked; rounds are not recorded",
                        path.string()));
    }
    return std::move(recorder.history);
}

bool HistoryDb::heldForItself(const std::filesystem::path& path) {
    return lookAt(path).walMode && walWithoutIndex(path);
}

std::unique_ptr<HistoryDb> HistoryDb::openForReading(const std::filesystem::path& path, const HistorySay& say) {
    auto cannot = [&path, &say](const std::string& reason) {
        say(fmt::format("History: cannot read {}: {}", path.string(), reason));
        return nullptr;
    };
    const FileLook look = lookAt(path);
    if (look.kind == FileLook::Nothing) {
        say(fmt::format("History: no round has been recorded in {} yet", path.string()));
        return nullptr;
    }
    if (look.kind == FileLook::NoDatabase) return cannot("it is not a round history (not an SQLite database)");
    const host::Expected<sqlite3*> db = openUnchanging(path, look);
    if (!db) return cannot(db.error().message);
    auto history = std::make_unique<HistoryDb>(OpenedKey{}, *db, path, say);
    Marks marks;
    if (const int code = readMarksAlone(*db, marks); code != SQLITE_OK) return cannot(whyFailed(*db, code));
    if (marks.empty()) {
        say(fmt::format("History: no round has been recorded in {} yet", path.string()));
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

HistoryDb::HistoryDb(OpenedKey, sqlite3* db, std::filesystem::path path, HistorySay say)
    : db_(db), path_(std::move(path)), say_(std::move(say)) {
    sqlite3_busy_handler(db_, &HistoryDb::waitForLock, this);
}

HistoryDb::~HistoryDb() {
    insert_.reset();
    sqlite3_close(db_);
}

void HistoryDb::waitNoLaterThan(std::chrono::steady_clock::time_point until) {
    waitUntil_ = until.time_since_epoch().count();
}

int HistoryDb::waitForLock(void* opaque, int attempts) {
    using Clock = std::chrono::steady_clock;
    auto& history = *static_cast<HistoryDb*>(opaque);
    const Clock::time_point now = Clock::now();
    if (attempts == 0) history.lockWaitStarted_ = now;
    const Clock::time_point giveUp = std::min(history.lockWaitStarted_ + std::chrono::milliseconds(busyTimeoutMs),
                                              Clock::time_point(Clock::duration(history.waitUntil_.load())));
    if (now >= giveUp) return 0;
    std::this_thread::sleep_for(std::min<Clock::duration>(giveUp - now, std::chrono::milliseconds(5)));
    return 1;
}

int HistoryDb::store(const RoundRecord& r) {
    if (!insert_) {
        insert_ = std::make_unique<Statement>(
            db_, fmt::format("INSERT INTO rounds ({}, {}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                             "?13, ?14, ?15, ?16)",
                             recordColumns, blobColumns)
                     .c_str());
    }
    Statement& insert = insert_->reset();
    insert.bind(1, r.endedAtMs).bind(2, r.mode).bind(3, r.packRound);
    insert.bind(4, r.start.Pitch).bind(5, r.start.Yaw).bind(6, r.start.Roll);
    insert.bind(7, r.target.Pitch).bind(8, r.target.Yaw).bind(9, r.target.Roll);
    insert.bind(10, r.ticks).bind(11, r.replay ? 1 : 0).bind(12, r.newBest ? 1 : 0);
    insert.bind(13, r.steeredBy).bind(14, r.difficulty).bind(15, r.entropy).bind(16, r.inputs);
    const int result = insert.step();
    insert.reset();
    if (result == SQLITE_DONE) ++ownWrites_;
    return result;
}

int HistoryDb::storeAll(std::span<const RoundRecord> records) {
    if (records.size() == 1) return store(records.front());
    int code = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return code;
    const std::int64_t writesBefore = ownWrites_;
    for (const RoundRecord& record : records) {
        if ((code = store(record)) != SQLITE_DONE) break;
    }
    if (code == SQLITE_DONE && (code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr)) == SQLITE_OK) {
        return SQLITE_DONE;
    }
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    ownWrites_ = writesBefore;
    return code;
}

host::Expected<std::int64_t> HistoryDb::add(const RoundRecord& record) {
    const int result = store(record);
    if (result == SQLITE_DONE) return sqlite3_last_insert_rowid(db_);
    return host::failure(fmt::format("History: round not recorded in {}: {}", path_.string(), sqlite3_errstr(result)));
}

bool HistoryDb::addAll(const std::vector<RoundRecord>& records) {
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    for (const RoundRecord& record : records) {
        if (const host::Expected<std::int64_t> added = add(record); !added) {
            say_(added.error().message);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::int64_t HistoryDb::changeCount() {
    Statement query(db_, "PRAGMA data_version");
    return (query.step() == SQLITE_ROW ? query.integer(0) : 0) + ownWrites_;
}

}  // namespace sandbox
