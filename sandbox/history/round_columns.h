// The rounds table's columns as the history's statements name them, and a round read back from a
// row that selected them.
#pragma once

#include "round_record.h"
#include "statement.h"

#include <optional>

namespace sandbox {

// A round's columns as readRound reads them, after its id; its two blobs come after these.
inline constexpr char recordColumns[] =
    "ended_at_ms, mode, pack_round, start_pitch, start_yaw, start_roll, target_pitch, target_yaw, target_roll, ticks, "
    "replay, new_best, steered_by, difficulty";
inline constexpr char blobColumns[] = "entropy, inputs, draws";
// Where the first blob is in a row of "id, recordColumns, blobColumns": the column after the last
// one readRound reads.
inline constexpr int entropyColumn = 15;

// The round of a row of "id, recordColumns[, ...]", without its blobs; nothing when a column does
// not hold an integer that its field can take (a row edited by hand, a damaged file).
std::optional<RoundRecord> readRound(const Statement& row);

}  // namespace sandbox
