// One recorded round read whole, inputs and all, for whatever plays it through again (the
// playback, the coach): only a row that can be played is read.
//
// A row is taken only when it can be a round (sound_row.h: its inputs blob holds exactly its
// ticks, its entropy no more than its mode draws, ...) and its ticks are at most
// longestPlayableTicks; the blobs' lengths are asked of SQLite before they are read, so a huge
// blob is refused unread.
#pragma once

#include "history_db.h"
#include "round_record.h"

#include "training_state.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sandbox {

// The longest round that is played through again, in ticks: an hour of game time. The plugin
// ends a round only when its target is met, whatever its time limit, so a recorded round may be
// of any length; this keeps the inputs read for one within a few megabytes.
inline constexpr int longestPlayableTicks = 60 * 60 * TICKS_PER_SECOND;

struct PlayableRound {
    std::optional<RoundRecord> round;  // with its entropy and inputs
    bool missing = false;              // no row has the id
    // Why a row that exists was refused, as a phrase: "its row in PATH is damaged (...)".
    std::string refusal;
};

// Reads round `id`, or says why not: exactly one of round, missing and refusal is set.
PlayableRound readPlayableRound(HistoryDb& history, std::int64_t id);

}  // namespace sandbox
