// What `freeplay --coach ID` and `sandbox_coach ID` print for a recorded round: its ticks and
// par's, the tick on which each angle first came within the margin in both runs, and the
// findings (findings.h).
#pragma once

#include "failure.h"
#include "findings.h"
#include "history_db.h"
#include "round_run.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// A recorded round and par's run of it, played once: what the chart and the lines are made of.
struct CoachedRound {
    RoundRecord record;  // with its inputs
    ParPlan par;
    RoundRun round;
    RoundRun parRun;
    std::vector<Finding> findings;
    // The player's fastest recorded run of the round's pack row, for its splits; nothing for a
    // round not of the pack, or coached without its history.
    std::optional<RoundRun> best;
};

// Reads round `id` and plays both runs, or fails with a phrase saying why it cannot (no such
// round, a damaged row, a round with no par plan); the caller puts its own name before it. Takes a few
// milliseconds; a round not of the pack adds the quick search's.
[[nodiscard]] host::Expected<CoachedRound> coachRound(HistoryDb& history, std::int64_t id);
// Coaches a round already read (its inputs with it); nothing when it has no par plan.
std::optional<CoachedRound> coachRecord(RoundRecord record);

// The lines that say it:
//   Round 12: pack round 2, 61 ticks (0.51 s); par 50 ticks (0.41 s)
//   nose error within the margin: tick 50; par: tick 44
//   roof error within the margin: tick 55; par: tick 48
//   started turning 9 ticks after par          (up to three findings, the largest first)
//   split 90°: tick 12 (0.10 s), par -0.01 s, best +0.00 s   (one for each split, splits.h)
std::vector<std::string> coachLines(const CoachedRound& coached);

}  // namespace sandbox
