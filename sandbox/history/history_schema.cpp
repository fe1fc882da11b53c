#include "history_schema.h"

#include "history_db.h"
#include "round_indexes.h"
#include "statement.h"
#include "transaction.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <iterator>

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
    // The numbers a random round drew (random_draws.h's stored form); none in older rows, which
    // play back from their entropy on the kind of build that recorded them.
    {2,
     "ALTER TABLE rounds ADD COLUMN draws BLOB NOT NULL DEFAULT x'';"
     "PRAGMA user_version = 2;"},
};
static_assert(std::size(migrations) == HistoryDb::schemaVersion, "one migration for each schema version");
static_assert(HistoryDb::applicationId == 1363955016, "the first migration writes the application id");

bool isCorruption(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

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

}  // namespace

MarksRead readMarksAlone(sqlite3* db) {
    Marks marks;
    Transaction transaction(db);
    int code = transaction.began();
    if (code == SQLITE_OK) code = readMarks(db, marks);
    if (code == SQLITE_OK) code = transaction.commit();
    if (code == SQLITE_OK) return MarksRead{std::move(marks), false};
    return MarksRead{host::failure(whyFailed(db, code)), (code & 0xff) == SQLITE_BUSY};
}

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

std::string whyFailed(sqlite3* db, int code) {
    if (isCorruption(code)) return fmt::format("it is damaged ({})", sqlite3_errmsg(db));
    return sqlite3_errmsg(db);
}

host::Expected<SchemaTurn> prepareSchema(sqlite3* db) {
    // The reason is taken before the transaction rolls back, which would put its own in its place.
    auto fail = [db](int code) -> host::Expected<SchemaTurn> {
        if ((code & 0xff) == SQLITE_BUSY) return SchemaTurn::Locked;
        return host::failure(whyFailed(db, code));
    };
    const MarksRead before = readMarksAlone(db);
    if (before.locked) return SchemaTurn::Locked;
    if (!before.marks) return tl::unexpected(before.marks.error());
    if (host::Expected<> ours = isThisHistory(*before.marks); !ours) return tl::unexpected(std::move(ours.error()));

    int code = SQLITE_OK;
    if ((code = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(code);
    if ((code = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(code);
    Transaction write(db, Transaction::Kind::Immediate);
    if (!write.open()) return fail(write.began());
    Marks marks;
    if ((code = readMarks(db, marks)) != SQLITE_OK) return fail(code);
    if (host::Expected<> ours = isThisHistory(marks); !ours) return tl::unexpected(std::move(ours.error()));
    for (const Migration& migration : migrations) {
        if (migration.version <= marks.version) continue;
        code = sqlite3_exec(db, migration.statements, nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) return fail(code);
    }
    if ((code = sqlite3_exec(db, readOutIndexes().c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(code);
    if ((code = write.commit()) != SQLITE_OK) return fail(code);
    return SchemaTurn::Ready;
}

}  // namespace sandbox
