// A recorded round as a run code: what a playback through the plugin needs, and nothing of the
// player's. Its payload's fields, in order (varints as input_packing.h writes them):
//   version      one byte: runCodeVersion (oldestRunCodeVersion's codes are read as well)
//   mode         zigzag varint: the plugin's training mode
//   pack row     one byte: 1 to 10 in the built-in pack, 0 otherwise
//   difficulty   one byte
//   ticks        varint: the tick the round ended on, as claimed
//   set-up       what set a random round up. Version 2: one byte, then
//                  0  nothing (the pack)
//                  1  the numbers the plugin drew, in random_draws.h's order for the mode, each
//                     2 bytes little-endian: the number less its range's lowest
//                  2  a varint count, then the bytes drawn (a round recorded before its numbers
//                     were kept)
//                Version 1: a varint count, then the bytes drawn.
//   inputs       the packed inputs of every tick (input_packing.h), to the payload's end
// A later version adds its fields after these; a reader refuses a version it does not know.
// A round's numbers set it up alike on every build; its bytes only on the kind of build that drew
// them (random_draws.h), so a code of bytes verifies only there.
#pragma once

#include "round_record.h"

#include "failure.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// The version written, and the oldest read.
inline constexpr std::uint8_t runCodeVersion = 2;
inline constexpr std::uint8_t oldestRunCodeVersion = 1;

struct RunCode {
    int mode = 0;
    int packRound = 0;
    int difficulty = 0;
    int ticks = 0;                      // claimed: the tick the plugin ended the round on
    std::vector<std::uint8_t> entropy;  // a random round's drawn bytes, where it has no numbers
    std::vector<std::uint8_t> inputs;   // the history's stored form, ticks × inputBytesPerTick
    std::vector<std::int32_t> draws;    // the numbers a random round drew (random_draws.h)
};

RunCode runCodeOf(const RoundRecord& round);
// The code's payload bytes (before the text's check), and the code's one line of text.
std::vector<std::uint8_t> runCodePayload(const RunCode& run);
std::string encodeRunCode(const RunCode& run);
// The run a code's text holds, or why not, as a phrase: "this is not a run code (...)", "the code
// is damaged (...)", "the code was made by format version N; this build reads version 2 and older".
// Allocates no more than the text's length and longestPlayableTicks' inputs.
[[nodiscard]] host::Expected<RunCode> decodeRunCode(std::string_view text);
// The same for a payload whose check was found right.
[[nodiscard]] host::Expected<RunCode> decodeRunPayload(const std::vector<std::uint8_t>& payload);

}  // namespace sandbox
