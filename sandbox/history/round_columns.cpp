#include "round_columns.h"

namespace sandbox {

RoundRecord readRound(const Statement& row) {
    RoundRecord r;
    r.id = row.integer(0);
    r.endedAtMs = row.integer(1);
    r.mode = row.number(2);
    r.packRound = row.number(3);
    r.start = Rotator{row.number(4), row.number(5), row.number(6)};
    r.target = Rotator{row.number(7), row.number(8), row.number(9)};
    r.ticks = row.number(10);
    r.replay = row.number(11) != 0;
    r.newBest = row.number(12) != 0;
    r.steeredBy = static_cast<std::uint8_t>(row.number(13));
    r.difficulty = row.number(14);
    return r;
}

}  // namespace sandbox
