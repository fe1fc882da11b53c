// What the read-outs ask of the history: the summaries --stats, --report, the CSV export and the
// Progress window read. Each is a few statements on a connection the caller holds.
//
// Index
//   roundCount              how many rounds the history holds
//   packRows                attempts, best and latest times of each pack row
//   packTimes               every pack round's time, row by row
//   recentSessionsTimeline  the rounds of the last few practice sessions
//   forEachRound            every round without its inputs, for the CSV export
#pragma once

#include "history_db.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace sandbox {

// A round without its inputs, as the summaries read it.
struct RoundTime {
    std::int64_t id = 0;
    std::int64_t endedAtMs = 0;
    int packRound = 0;
    int ticks = 0;
};

// The attempts at one row of the built-in pack.
struct PackRowSummary {
    int packRound = 0;  // 1 to 10
    int attempts = 0;
    int bestTicks = 0;
    std::int64_t bestRoundId = 0;  // the first round that took bestTicks
    std::vector<int> lastTicks;    // the newest ten (or fewer), newest first
};

std::int64_t roundCount(HistoryDb& history);
// Every pack row with attempts, in row order.
std::vector<PackRowSummary> packRows(HistoryDb& history);
// Every pack round's time, by row and then in the order played.
std::vector<RoundTime> packTimes(HistoryDb& history);
// The rounds of the last `sessions` practice sessions (a gap longer than gapMs between two
// rounds parts sessions), in the order they ended; reads no further back than it needs.
std::vector<RoundTime> recentSessionsTimeline(HistoryDb& history, std::int64_t gapMs, std::size_t sessions);
// Calls `row` for every round in id order, without its inputs' bytes (their tick count is in the
// record's ticks); false if reading failed.
[[nodiscard]] bool forEachRound(HistoryDb& history, const std::function<void(const RoundRecord&)>& row);

}  // namespace sandbox
