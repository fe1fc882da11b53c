// What the read-outs ask of the history: the summaries --stats, --report, the CSV export and the
// Progress window read. Each is a few statements on a connection the caller holds, and fails
// with SQLite's reason when a step fails (a damaged file) rather than stopping short quietly.
//
// Index
//   roundCount              how many rounds the history holds
//   packRows                attempts, best and latest times of each pack row
//   packTimes               every pack round's time, row by row
//   recentSessionsTimeline  the rounds of the last few practice sessions
//   undatedRounds           how many rounds ended at no real date
//   unsoundRounds           how many rows hold what no round can, left out of the rest
//   forEachRound            every round without its inputs, for the CSV export
//   fastestRoundIds         a pack row's fastest rounds, fastest first
#pragma once

#include "history_db.h"

#include "failure.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// The end times a round can really have, in milliseconds since 1970 (UTC): from 1970-01-01 to
// 9999-12-31. A row outside them (edited by hand, a clock gone wrong) is left out of sessions and
// charts, and its CSV row has no time.
inline constexpr std::int64_t earliestRoundTimeMs = 0;
inline constexpr std::int64_t latestRoundTimeMs = 253'402'300'799'999;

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
    // The best of the rounds played at the default difficulty, par's (medals.h), if any were.
    std::optional<int> bestTicksAtPar;
};

// Every row, the ones no round can be among them.
[[nodiscard]] host::Expected<std::int64_t> roundCount(HistoryDb& history);
// How many rows hold what no round can (sound_row.h): the rows every other read here leaves out.
[[nodiscard]] host::Expected<std::int64_t> unsoundRounds(HistoryDb& history);
// Every pack row with attempts, in row order.
[[nodiscard]] host::Expected<std::vector<PackRowSummary>> packRows(HistoryDb& history);
// Every pack round's time, by row and then in the order played.
[[nodiscard]] host::Expected<std::vector<RoundTime>> packTimes(HistoryDb& history);
// The rounds of the last `sessions` practice sessions (a gap longer than gapMs between two
// rounds parts sessions), in the order they ended; reads no further back than it needs. Rounds
// that ended at no real date (undatedRounds) are not among them.
[[nodiscard]] host::Expected<std::vector<RoundTime>> recentSessionsTimeline(HistoryDb& history, std::int64_t gapMs,
                                                                            std::size_t sessions);
// How many rounds ended before earliestRoundTimeMs or after latestRoundTimeMs.
[[nodiscard]] host::Expected<std::int64_t> undatedRounds(HistoryDb& history);
// Calls `row` for every round in id order, without its inputs' bytes (their tick count is in the
// record's ticks). The value is how many rows were passed over because their columns hold what
// no round can (unsoundRounds); a failure comes after the rows read before it were passed on.
[[nodiscard]] host::Expected<std::int64_t> forEachRound(HistoryDb& history,
                                                        const std::function<void(const RoundRecord&)>& row);
// The ids of pack row `packRound`'s (1 to 10) fastest `count` rounds, fastest first (the first
// round that took a time before a later one that took it too); the first is packRows'
// bestRoundId. None when the row has no attempts. Reads `count` entries of an index: cheap at any
// size.
[[nodiscard]] host::Expected<std::vector<std::int64_t>> fastestRoundIds(HistoryDb& history, int packRound, int count);

}  // namespace sandbox
