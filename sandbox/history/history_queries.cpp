#include "history_queries.h"

#include "round_columns.h"
#include "sound_row.h"
#include "statement.h"

#include "console_names.h"

#include <fmt/format.h>

#include <utility>

namespace sandbox {

namespace {

// Steps through the rows of a read's statements, keeping the first failure's reason.
class Rows {
public:
    explicit Rows(HistoryDb& history) : history_(history) {}

    // Steps to the next row; false at the end and on a failure.
    bool next(Statement& statement) {
        const int result = statement.step();
        if (result == SQLITE_ROW) return true;
        if (result != SQLITE_DONE && failure_.empty()) failure_ = sqlite3_errmsg(history_.connection());
        return false;
    }

    // What was read, unless a step failed.
    template <typename T>
    host::Expected<T> result(T value) const {
        if (!failure_.empty()) return host::failure(failure_);
        return value;
    }

private:
    HistoryDb& history_;
    std::string failure_;
};

// A statement's text with the condition that leaves out the rows no round can be (sound_row.h) in
// the place of its "{}"; made once for each statement.
struct SoundQuery {
    explicit SoundQuery(const char* text) : sql(fmt::format(fmt::runtime(text), soundRowCondition())) {}
    const std::string sql;
};

// A row of (id, ended_at_ms, pack_round, ticks).
RoundTime roundTime(const Statement& row) {
    return RoundTime{row.integer(0), row.integer(1), row.number(2), row.number(3)};
}

// The first column of a query's first row (a count(*), an id); 0 when it gives no row.
host::Expected<std::int64_t> countOf(HistoryDb& history, Statement& count) {
    Rows rows(history);
    std::int64_t value = 0;
    if (rows.next(count)) value = count.integer(0);
    return rows.result(value);
}

}  // namespace

host::Expected<std::int64_t> roundCount(HistoryDb& history) {
    Statement count(history.connection(), "SELECT count(*) FROM rounds");
    return countOf(history, count);
}

host::Expected<std::vector<PackRowSummary>> packRows(HistoryDb& history) {
    Rows read(history);
    std::vector<PackRowSummary> rows;
    static const SoundQuery totalsSql(
        "SELECT pack_round, count(*), min(ticks) FROM rounds WHERE pack_round > 0 AND {} GROUP BY pack_round ORDER BY "
        "pack_round");
    Statement totals(history.connection(), totalsSql.sql.c_str());
    while (read.next(totals)) {
        rows.push_back(PackRowSummary{totals.number(0), totals.number(1), totals.number(2), 0, {}, std::nullopt});
    }
    static const SoundQuery bestSql(
        "SELECT id FROM rounds WHERE pack_round = ?1 AND ticks = ?2 AND {} ORDER BY id LIMIT 1");
    static const SoundQuery lastSql("SELECT ticks FROM rounds WHERE pack_round = ?1 AND {} ORDER BY id DESC LIMIT 10");
    static const SoundQuery atParSql(
        "SELECT ticks FROM rounds WHERE pack_round = ?1 AND difficulty = ?2 AND {} ORDER BY ticks LIMIT 1");
    Statement best(history.connection(), bestSql.sql.c_str());
    Statement last(history.connection(), lastSql.sql.c_str());
    Statement atPar(history.connection(), atParSql.sql.c_str());
    for (PackRowSummary& row : rows) {
        atPar.reset().bind(1, row.packRound).bind(2, defaultDifficulty);
        if (read.next(atPar)) row.bestTicksAtPar = atPar.number(0);
        best.reset().bind(1, row.packRound).bind(2, row.bestTicks);
        if (read.next(best)) row.bestRoundId = best.integer(0);
        last.reset().bind(1, row.packRound);
        while (read.next(last)) row.lastTicks.push_back(last.number(0));
    }
    return read.result(std::move(rows));
}

host::Expected<std::vector<RoundTime>> packTimes(HistoryDb& history) {
    Rows read(history);
    std::vector<RoundTime> times;
    static const SoundQuery sql(
        "SELECT id, ended_at_ms, pack_round, ticks FROM rounds WHERE pack_round > 0 AND {} ORDER BY pack_round, id");
    Statement select(history.connection(), sql.sql.c_str());
    while (read.next(select)) times.push_back(roundTime(select));
    return read.result(std::move(times));
}

host::Expected<std::vector<RoundTime>> recentSessionsTimeline(HistoryDb& history, std::int64_t gapMs,
                                                              std::size_t sessions) {
    Rows read(history);
    std::vector<RoundTime> rows;
    static const SoundQuery sql(
        "SELECT id, ended_at_ms, pack_round, ticks FROM rounds WHERE ended_at_ms BETWEEN ?1 AND ?2 AND {} ORDER BY "
        "ended_at_ms DESC, id DESC");
    Statement select(history.connection(), sql.sql.c_str());
    select.bind(1, earliestRoundTimeMs).bind(2, latestRoundTimeMs);
    std::size_t started = 0;
    while (sessions > 0 && read.next(select)) {
        const RoundTime round = roundTime(select);
        if (rows.empty() || rows.back().endedAtMs - round.endedAtMs > gapMs) {
            if (++started > sessions) break;
        }
        rows.push_back(round);
    }
    return read.result(std::vector<RoundTime>(rows.rbegin(), rows.rend()));
}

host::Expected<std::int64_t> undatedRounds(HistoryDb& history) {
    static const SoundQuery sql("SELECT count(*) FROM rounds WHERE (ended_at_ms < ?1 OR ended_at_ms > ?2) AND {}");
    Statement count(history.connection(), sql.sql.c_str());
    count.bind(1, earliestRoundTimeMs).bind(2, latestRoundTimeMs);
    return countOf(history, count);
}

host::Expected<std::int64_t> unsoundRounds(HistoryDb& history) {
    // The whole count less the sound rows' count, each answered from an index: the unsound rows
    // themselves are never visited.
    static const SoundQuery sql("SELECT (SELECT count(*) FROM rounds) - (SELECT count(*) FROM rounds WHERE {})");
    Statement count(history.connection(), sql.sql.c_str());
    return countOf(history, count);
}

host::Expected<std::int64_t> forEachRound(HistoryDb& history, const std::function<void(const RoundRecord&)>& row) {
    host::Expected<std::int64_t> unsound = unsoundRounds(history);
    if (!unsound) return unsound;
    Rows read(history);
    std::int64_t passedOver = *unsound;
    static const std::string sql =
        fmt::format("SELECT id, {} FROM rounds WHERE {} ORDER BY id", recordColumns, soundRowCondition());
    Statement query(history.connection(), sql.c_str());
    while (read.next(query)) {
        if (const std::optional<RoundRecord> record = readRound(query))
            row(*record);
        else
            ++passedOver;
    }
    return read.result(passedOver);
}

host::Expected<std::vector<std::int64_t>> fastestRoundIds(HistoryDb& history, int packRound, int count) {
    static const SoundQuery sql("SELECT id FROM rounds WHERE pack_round = ?1 AND {} ORDER BY ticks, id LIMIT ?2");
    Statement select(history.connection(), sql.sql.c_str());
    select.bind(1, packRound).bind(2, count);
    Rows read(history);
    std::vector<std::int64_t> ids;
    while (read.next(select)) ids.push_back(select.integer(0));
    return read.result(std::move(ids));
}

}  // namespace sandbox
