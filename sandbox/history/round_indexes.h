// The indexes the read-outs rely on beyond those of the schema's versions: each a
// CREATE INDEX IF NOT EXISTS, made when a history is opened for recording, so that a history of
// an older freeplay gains them as well. A history opened only for reading uses what it has.
//
// A row carries its inputs (hundreds of bytes to kilobytes), so a query that visits the table
// reads most of the file; each read-out has an index that holds every column it reads. Each is a
// partial index of the rows that can be rounds (sound_row.h): a statement whose WHERE holds that
// condition is answered from the index alone.
//   sound_rounds_by_pack_round_ticks  a row's best time and the first round that took it (--stats)
//   sound_rounds_by_pack_round_end    every pack round's time, row by row (the charts)
//   sound_rounds_by_end               the rounds in the order they ended (the sessions)
//   sound_rounds_for_export           every column but the blobs, in id order (the CSV export)
// The indexes of every row that an older freeplay made for the same read-outs are dropped.
#pragma once

#include <string>

namespace sandbox {

// The statements, made once.
const std::string& readOutIndexes();

}  // namespace sandbox
