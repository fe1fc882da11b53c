// What to practise next: the pack rows whose median time in the current practice session lies
// furthest over their par. The session is the last one as history_stats.h splits them (a gap
// longer than the session gap parts two), the one the Progress window's summary shows.
#pragma once

#include "history_db.h"
#include "history_queries.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sandbox {

inline constexpr std::size_t practiseRowsShown = 3;

struct PractiseRow {
    int packRound = 0;  // 1 to 10
    std::size_t rounds = 0;
    double medianOverParTicks = 0.0;  // the row's median in the session less its par
};

// From the current session's rounds (in any order), the rows played in it, the largest median
// over par first (of equal ones the lower row), at most practiseRowsShown.
std::vector<PractiseRow> practiseNext(const std::vector<RoundTime>& session);
// The same read from the history.
[[nodiscard]] host::Expected<std::vector<PractiseRow>> practiseNext(HistoryDb& history, std::int64_t gapMs);

// "practise next: pack round 7, median 0.31 s over par in this session (4 rounds)".
std::string practiseLine(const PractiseRow& row);

}  // namespace sandbox
