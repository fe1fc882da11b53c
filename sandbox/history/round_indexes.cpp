#include "round_indexes.h"

#include "sound_row.h"

#include <fmt/format.h>

namespace sandbox {

const std::string& readOutIndexes() {
    static const std::string statements = fmt::format(
        "DROP INDEX IF EXISTS rounds_by_pack_round_ticks;"
        "DROP INDEX IF EXISTS rounds_by_pack_round_end;"
        "DROP INDEX IF EXISTS rounds_for_export;"
        "CREATE INDEX IF NOT EXISTS sound_rounds_by_pack_round_ticks ON rounds (pack_round, ticks, id) WHERE {0};"
        "CREATE INDEX IF NOT EXISTS sound_rounds_by_pack_round_end ON rounds (pack_round, id, ticks, ended_at_ms) "
        "WHERE {0};"
        "CREATE INDEX IF NOT EXISTS sound_rounds_by_end ON rounds (ended_at_ms, id, pack_round, ticks) WHERE {0};"
        "CREATE INDEX IF NOT EXISTS sound_rounds_for_export ON rounds (id, ended_at_ms, mode, pack_round, start_pitch, "
        "start_yaw, start_roll, target_pitch, target_yaw, target_roll, ticks, replay, new_best, steered_by, "
        "difficulty) WHERE {0};",
        soundRowCondition());
    return statements;
}

}  // namespace sandbox
