// A round as the writer stores one, for tests that fill a history without playing: a row every
// read-out takes (sound_row.h), its inputs those of a car held still. Pack row 0: a random round.
#pragma once

#include "round_record.h"

#include "console_names.h"

#include <cstdint>

namespace testing_support {

inline sandbox::RoundRecord packRoundRecord(int packRound, int ticks, std::int64_t endedAtMs) {
    sandbox::RoundRecord record;
    record.endedAtMs = endedAtMs;
    record.packRound = packRound;
    record.mode = packRound > 0 ? 0 : 1;
    record.ticks = ticks;
    record.difficulty = defaultDifficulty;
    record.steeredBy = static_cast<std::uint8_t>(sandbox::Steerer::Keyboard);
    for (int tick = 0; tick < ticks; ++tick) sandbox::appendInput(record.inputs, sandbox::AirInput{});
    return record;
}

}  // namespace testing_support
