// The indexes the read-outs rely on beyond those of the schema's versions: each a
// CREATE INDEX IF NOT EXISTS, made when a history is opened for recording, so that a history of
// an older freeplay gains them as well. A history opened only for reading uses what it has.
//
// A row carries its inputs (hundreds of bytes to kilobytes), so a query that visits the table
// reads most of the file; each read-out has an index that holds every column it reads:
//   rounds_by_pack_round_ticks  a row's best time and the first round that took it (--stats)
//   rounds_by_pack_round_end    every pack round's time, row by row (the charts)
//   rounds_for_export           every column but the blobs, in id order (the CSV export)
#pragma once

namespace sandbox {

inline constexpr char readOutIndexes[] =
    "CREATE INDEX IF NOT EXISTS rounds_by_pack_round_ticks ON rounds (pack_round, ticks, id);"
    "CREATE INDEX IF NOT EXISTS rounds_by_pack_round_end ON rounds (pack_round, id, ticks, ended_at_ms);"
    "CREATE INDEX IF NOT EXISTS rounds_for_export ON rounds (id, ended_at_ms, mode, pack_round, start_pitch, "
    "start_yaw, start_roll, target_pitch, target_yaw, target_roll, ticks, replay, new_best, steered_by, difficulty);";

}  // namespace sandbox
