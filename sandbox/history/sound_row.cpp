#include "sound_row.h"

#include "round_record.h"

#include "console_names.h"
#include "training_state.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>

namespace sandbox {

namespace {

// An integer column whose values lie within lowest and highest.
RowCheck integerWithin(const char* column, std::int64_t lowest, std::int64_t highest) {
    return RowCheck{fmt::format("typeof({0}) = 'integer' AND {0} BETWEEN {1} AND {2}", column, lowest, highest),
                    column};
}

// An integer column that an int holds (a rotation's angle, the training's mode).
RowCheck anyInt(const char* column) {
    return integerWithin(column, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

std::vector<RowCheck> makeChecks() {
    const std::uint8_t everySteerer =
        static_cast<std::uint8_t>(Steerer::Script) | static_cast<std::uint8_t>(Steerer::Keyboard) |
        static_cast<std::uint8_t>(Steerer::Pad) | static_cast<std::uint8_t>(Steerer::Autopilot);
    return {
        // Any moment, real or not: a round that ended at no real date is left out of the sessions
        // alone (history_queries.h).
        RowCheck{"typeof(ended_at_ms) = 'integer'", "ended_at_ms"},
        // The training's mode variable takes any whole number; the plugin plays one it does not
        // know as Endless Wheels Up.
        anyInt("mode"),
        // A round of the pack is one of its rows; any other round none.
        RowCheck{fmt::format("typeof(pack_round) = 'integer' AND (CASE WHEN mode = {} THEN pack_round BETWEEN 1 AND "
                             "{} ELSE pack_round = 0 END)",
                             static_cast<int>(DefaultPack), packRoundCount),
                 "pack_round"},
        anyInt("start_pitch"),
        anyInt("start_yaw"),
        anyInt("start_roll"),
        anyInt("target_pitch"),
        anyInt("target_yaw"),
        anyInt("target_roll"),
        // A round lasts a tick at least: the plugin ends one only on a frame it has run.
        integerWithin("ticks", 1, std::numeric_limits<std::int32_t>::max()),
        integerWithin("replay", 0, 1),
        integerWithin("new_best", 0, 1),
        // Every tick has one who steered it.
        integerWithin("steered_by", 1, everySteerer),
        integerWithin("difficulty", difficultyBounds.lowest, difficultyBounds.highest),
        RowCheck{fmt::format("typeof(entropy) = 'blob' AND length(entropy) <= (CASE WHEN mode = {} THEN 0 ELSE {} END)",
                             static_cast<int>(DefaultPack), mostEntropyBytes),
                 "entropy"},
        RowCheck{fmt::format("typeof(inputs) = 'blob' AND length(inputs) = ticks * {}", inputBytesPerTick), "inputs"},
    };
}

std::string joined(const std::vector<RowCheck>& checks) {
    std::string condition;
    for (const RowCheck& check : checks) {
        if (!condition.empty()) condition += " AND ";
        condition += "(" + check.condition + ")";
    }
    return condition;
}

}  // namespace

const std::vector<RowCheck>& rowChecks() {
    static const std::vector<RowCheck> checks = makeChecks();
    return checks;
}

const std::string& soundRowCondition() {
    static const std::string condition = joined(rowChecks());
    return condition;
}

}  // namespace sandbox
