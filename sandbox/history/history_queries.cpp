#include "history_queries.h"

#include "round_columns.h"
#include "statement.h"

#include <fmt/format.h>

namespace sandbox {

namespace {

// Rows of (id, ended_at_ms, pack_round, ticks) from a constant query.
std::vector<RoundTime> times(HistoryDb& history, const char* query) {
    std::vector<RoundTime> rows;
    Statement select(history.connection(), query);
    while (select.step() == SQLITE_ROW) {
        rows.push_back(RoundTime{select.integer(0), select.integer(1), select.number(2), select.number(3)});
    }
    return rows;
}

}  // namespace

std::int64_t roundCount(HistoryDb& history) {
    Statement query(history.connection(), "SELECT count(*) FROM rounds");
    return query.step() == SQLITE_ROW ? query.integer(0) : 0;
}

std::vector<PackRowSummary> packRows(HistoryDb& history) {
    std::vector<PackRowSummary> rows;
    Statement totals(history.connection(),
                     "SELECT pack_round, count(*), min(ticks) FROM rounds WHERE pack_round > 0 GROUP BY pack_round "
                     "ORDER BY pack_round");
    while (totals.step() == SQLITE_ROW) {
        rows.push_back(PackRowSummary{totals.number(0), totals.number(1), totals.number(2), 0, {}});
    }
    Statement best(history.connection(),
                   "SELECT id FROM rounds WHERE pack_round = ?1 AND ticks = ?2 ORDER BY id LIMIT 1");
    Statement last(history.connection(), "SELECT ticks FROM rounds WHERE pack_round = ?1 ORDER BY id DESC LIMIT 10");
    for (PackRowSummary& row : rows) {
        best.reset().bind(1, row.packRound).bind(2, row.bestTicks);
        if (best.step() == SQLITE_ROW) row.bestRoundId = best.integer(0);
        last.reset().bind(1, row.packRound);
        while (last.step() == SQLITE_ROW) row.lastTicks.push_back(last.number(0));
    }
    return rows;
}

std::vector<RoundTime> packTimes(HistoryDb& history) {
    return times(history,
                 "SELECT id, ended_at_ms, pack_round, ticks FROM rounds WHERE pack_round > 0 ORDER BY pack_round, id");
}

std::vector<RoundTime> recentSessionsTimeline(HistoryDb& history, std::int64_t gapMs, std::size_t sessions) {
    std::vector<RoundTime> rows;
    Statement select(history.connection(),
                     "SELECT id, ended_at_ms, pack_round, ticks FROM rounds ORDER BY ended_at_ms DESC, id DESC");
    std::size_t started = 0;
    while (sessions > 0 && select.step() == SQLITE_ROW) {
        const RoundTime round{select.integer(0), select.integer(1), select.number(2), select.number(3)};
        if (rows.empty() || rows.back().endedAtMs - round.endedAtMs > gapMs) {
            if (++started > sessions) break;
        }
        rows.push_back(round);
    }
    return {rows.rbegin(), rows.rend()};
}

bool forEachRound(HistoryDb& history, const std::function<void(const RoundRecord&)>& row) {
    Statement query(history.connection(), fmt::format("SELECT id, {} FROM rounds ORDER BY id", recordColumns).c_str());
    int result = SQLITE_ROW;
    while ((result = query.step()) == SQLITE_ROW) {
        if (const std::optional<RoundRecord> record = readRound(query)) row(*record);
    }
    return result == SQLITE_DONE;
}

}  // namespace sandbox
