#include "history_queries.h"

#include "round_columns.h"
#include "statement.h"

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
    Statement totals(history.connection(),
                     "SELECT pack_round, count(*), min(ticks) FROM rounds WHERE pack_round > 0 GROUP BY pack_round "
                     "ORDER BY pack_round");
    while (read.next(totals)) {
        rows.push_back(PackRowSummary{totals.number(0), totals.number(1), totals.number(2), 0, {}});
    }
    Statement best(history.connection(),
                   "SELECT id FROM rounds WHERE pack_round = ?1 AND ticks = ?2 ORDER BY id LIMIT 1");
    Statement last(history.connection(), "SELECT ticks FROM rounds WHERE pack_round = ?1 ORDER BY id DESC LIMIT 10");
    for (PackRowSummary& row : rows) {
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
    Statement select(history.connection(),
                     "SELECT id, ended_at_ms, pack_round, ticks FROM rounds WHERE pack_round > 0 ORDER BY pack_round, "
                     "id");
    while (read.next(select)) times.push_back(roundTime(select));
    return read.result(std::move(times));
}

host::Expected<std::vector<RoundTime>> recentSessionsTimeline(HistoryDb& history, std::int64_t gapMs,
                                                              std::size_t sessions) {
    Rows read(history);
    std::vector<RoundTime> rows;
    Statement select(history.connection(),
                     "SELECT id, ended_at_ms, pack_round, ticks FROM rounds WHERE ended_at_ms BETWEEN ?1 AND ?2 "
                     "ORDER BY ended_at_ms DESC, id DESC");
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
    Statement count(history.connection(), "SELECT count(*) FROM rounds WHERE ended_at_ms < ?1 OR ended_at_ms > ?2");
    count.bind(1, earliestRoundTimeMs).bind(2, latestRoundTimeMs);
    return countOf(history, count);
}

host::Expected<std::int64_t> forEachRound(HistoryDb& history, const std::function<void(const RoundRecord&)>& row) {
    Rows read(history);
    std::int64_t passedOver = 0;
    Statement query(history.connection(), fmt::format("SELECT id, {} FROM rounds ORDER BY id", recordColumns).c_str());
    while (read.next(query)) {
        if (const std::optional<RoundRecord> record = readRound(query))
            row(*record);
        else
            ++passedOver;
    }
    return read.result(passedOver);
}

host::Expected<std::int64_t> fastestRoundId(HistoryDb& history, int packRound) {
    Statement select(history.connection(), "SELECT id FROM rounds WHERE pack_round = ?1 ORDER BY ticks, id LIMIT 1");
    select.bind(1, packRound);
    return countOf(history, select);
}

}  // namespace sandbox
