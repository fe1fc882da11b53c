#include "round_columns.h"

#include <cstdint>
#include <limits>

namespace sandbox {

namespace {

// The columns after the id that readRound reads, and the blobs after them.
constexpr int recordColumnCount = entropyColumn - 1;

}  // namespace

std::optional<RoundRecord> readRound(const Statement& row) {
    for (int column = 0; column <= recordColumnCount; ++column) {
        if (!row.isInteger(column)) return std::nullopt;
        // Every field but the id and the end time is an int; steered_by is a set of eight bits.
        if (column < 2) continue;
        const std::int64_t value = row.integer(column);
        const bool fits = column == 13
                              ? value >= 0 && value <= std::numeric_limits<std::uint8_t>::max()
                              : value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
        if (!fits) return std::nullopt;
    }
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
