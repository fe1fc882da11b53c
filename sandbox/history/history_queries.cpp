#include "history_queries.h"

#include "round_columns.h"
#include "statement.h"

#include <fmt/format.h>

namespace sandbox {

namespace {

// Steps to the next row; false at the end and on a failure, whose reason goes to `error` (the
// first one kept).
bool nextRow(Statement& statement, HistoryDb& history, std::string& error) {
    const int result = statement.step();
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE && error.empty()) error = sqlite3_errmsg(history.connection());
    return false;
}

// A row of (id, ended_at_ms, pack_round, ticks).
RoundTime roundTime(const Statement& row) {
    return RoundTime{row.integer(0), row.integer(1), row.number(2), row.number(3)};
}

// The first column of a query's first row (a count(*), an id); 0 when it gives no row.
Read<std::int64_t> countOf(HistoryDb& history, Statement& count) {
    Read<std::int64_t> read;
    if (nextRow(count, history, read.error)) read.value = count.integer(0);
    return read;
}

}  // namespace

Read<std::int64_t> roundCount(HistoryDb& history) {
    Statement count(history.connection(), "SELECT count(*) FROM rounds");
    return countOf(history, count);
}

Read<std::vector<PackRowSummary>> packRows(HistoryDb& history) {
    Read<std::vector<PackRowSummary>> read;
    std::vector<PackRowSummary>& rows = read.value;
    Statement totals(history.connection(),
                     "SELECT pack_round, count(*), min(ticks) FROM rounds WHERE pack_round > 0 GROUP BY pack_round "
                     "ORDER BY pack_round");
    while (nextRow(totals, history, read.error)) {
        rows.push_back(PackRowSummary{totals.number(0), totals.number(1), totals.number(2), 0, {}});
    }
    Statement best(history.connection(),
                   "SELECT id FROM rounds WHERE pack_round = ?1 AND ticks = ?2 ORDER BY id LIMIT 1");
    Statement last(history.connection(), "SELECT ticks FROM rounds WHERE pack_round = ?1 ORDER BY id DESC LIMIT 10");
    for (PackRowSummary& row : rows) {
        best.reset().bind(1, row.packRound).bind(2, row.bestTicks);
        if (nextRow(best, history, read.error)) row.bestRoundId = best.integer(0);
        last.reset().bind(1, row.packRound);
        while (nextRow(last, history, read.error)) row.lastTicks.push_back(last.number(0));
    }
    return read;
}

Read<std::vector<RoundTime>> packTimes(HistoryDb& history) {
    Read<std::vector<RoundTime>> read;
    Statement select(history.connection(),
                     "SELECT id, ended_at_ms, pack_round, ticks FROM rounds WHERE pack_round > 0 ORDER BY pack_round, "
                     "id");
    while (nextRow(select, history, read.error)) read.value.push_back(roundTime(select));
    return read;
}

Read<std::vector<RoundTime>> recentSessionsTimeline(HistoryDb& history, std::int64_t gapMs, std::size_t sessions) {
    Read<std::vector<RoundTime>> read;
    std::vector<RoundTime> rows;
    Statement select(history.connection(),
                     "SELECT id, ended_at_ms, pack_round, ticks FROM rounds WHERE ended_at_ms BETWEEN ?1 AND ?2 "
                     "ORDER BY ended_at_ms DESC, id DESC");
    select.bind(1, earliestRoundTimeMs).bind(2, latestRoundTimeMs);
    std::size_t started = 0;
    while (sessions > 0 && nextRow(select, history, read.error)) {
        const RoundTime round = roundTime(select);
        if (rows.empty() || rows.back().endedAtMs - round.endedAtMs > gapMs) {
            if (++started > sessions) break;
        }
        rows.push_back(round);
    }
    read.value.assign(rows.rbegin(), rows.rend());
    return read;
}

Read<std::int64_t> undatedRounds(HistoryDb& history) {
    Statement count(history.connection(), "SELECT count(*) FROM rounds WHERE ended_at_ms < ?1 OR ended_at_ms > ?2");
    count.bind(1, earliestRoundTimeMs).bind(2, latestRoundTimeMs);
    return countOf(history, count);
}

Read<std::int64_t> forEachRound(HistoryDb& history, const std::function<void(const RoundRecord&)>& row) {
    Read<std::int64_t> read;
    Statement query(history.connection(), fmt::format("SELECT id, {} FROM rounds ORDER BY id", recordColumns).c_str());
    while (nextRow(query, history, read.error)) {
        if (const std::optional<RoundRecord> record = readRound(query))
            row(*record);
        else
            ++read.value;
    }
    return read;
}

Read<std::int64_t> fastestRoundId(HistoryDb& history, int packRound) {
    Statement select(history.connection(), "SELECT id FROM rounds WHERE pack_round = ?1 ORDER BY ticks, id LIMIT 1");
    select.bind(1, packRound);
    return countOf(history, select);
}

}  // namespace sandbox
