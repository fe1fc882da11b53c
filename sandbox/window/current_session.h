// The current practice session as a reader keeps it up to date round by round: what its summary
// says of it (start, rounds, median, best, falling off) in time independent of its length.
#pragma once

#include "history_queries.h"
#include "progress_chart.h"

#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

namespace sandbox {

class CurrentSession {
public:
    explicit CurrentSession(std::int64_t gapMs) : gapMs_(gapMs) {}

    // Whether the round, newer than every round added, can be added as it comes: it ended no
    // earlier than the last one added. One that ended earlier may belong further back; the
    // session is then read again from the history.
    bool follows(const RoundTime& round) const;
    // Adds a round for which follows() holds: a gap longer than the session gap before it starts
    // a new session with it.
    void add(const RoundTime& round);
    // The session as the summary shows it; nothing before the first round.
    std::optional<SessionDigest> digest() const;

private:
    std::int64_t gapMs_;
    std::int64_t startMs_ = 0;
    std::int64_t lastEndedAtMs_ = 0;
    std::size_t rounds_ = 0;
    int bestTicks_ = 0;
    // The lower half of the session's ticks (with the middle one when their count is odd) and the
    // upper half, each with its median end on top.
    std::priority_queue<int> lower_;
    std::priority_queue<int, std::vector<int>, std::greater<int>> upper_;
    std::vector<int> lastTicks_;  // the newest fallingOffRounds, oldest first
};

}  // namespace sandbox
