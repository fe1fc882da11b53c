// What a row of the rounds table must hold to be a round that can exist, as the writer stores
// one: every column of its type, its numbers within what a round can have, its inputs a blob of
// exactly its ticks, its entropy a blob no longer than its mode draws. A row edited by hand or
// left by a damaged file may hold anything else; every read-out, the Progress window, the ghost,
// the coach and the playback leave such a row out, and they all ask it of SQLite by the one
// condition here, in their statements' WHERE, so that no blob is read to find out.
//
// The read-out indexes (round_indexes.h) are partial indexes on this same condition: a statement
// whose WHERE holds it is answered from them without visiting the rows themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sandbox {

// The plugin draws a random round's orientation with at most six draws from the system's
// source (the start's three angles and, in Endless Random, the target's three). Each opens the
// source afresh, which on Linux tries it with four bytes before drawing four (so 48 bytes a round
// of Endless Random, 24 of the others; MinGW's source draws only the four); a draw that its
// distribution rejects is drawn again, a chance of about one in 65,000. A round it repeats, and a
// round of the pack, draws none.
inline constexpr std::int64_t mostEntropyBytesPerDraw = 8;
inline constexpr std::int64_t mostDrawsPerRound = 16;  // six, and room for rejected draws
inline constexpr std::int64_t mostEntropyBytes = mostEntropyBytesPerDraw * mostDrawsPerRound;

// One thing a row must hold: an SQL condition on its columns (true for a round that can exist),
// and the column it is about, as the refusal names it.
struct RowCheck {
    std::string condition;
    std::string column;
};

// Every check, in the columns' order.
const std::vector<RowCheck>& rowChecks();
// All of them, as one condition for a WHERE: "(...) AND (...) ...". Made once; holds no
// parameter, so that it can be a partial index's condition as well.
const std::string& soundRowCondition();

}  // namespace sandbox
