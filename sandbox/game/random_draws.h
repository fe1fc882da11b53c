// The numbers the plugin draws to set a random round up, and the bytes of the system's source
// that make this build's plugin draw them.
//
// For each number the plugin opens a std::random_device afresh and maps what it hands out with
// std::uniform_int_distribution<std::int32_t>; both are the C++ library's own, so the same bytes
// set up different rounds on different builds:
//   - Linux (libstdc++, its "getentropy" source): opening the source tries it with four bytes,
//     then each 32-bit value takes four more; a value x gives lowest + (x * n) / 2^32 (n the
//     range's size), drawn again when (x * n) mod 2^32 falls below 2^32 mod n.
//   - Windows (MinGW's libstdc++ over the C runtime's rand_s): four bytes a value, mapped as on
//     Linux.
//   - The browser (emscripten's libc++ over getentropy): four bytes a value, whose low 15 bits
//     (a pitch) or 16 bits (a yaw or a roll) are the number, drawn again when they reach n.
// A round therefore keeps the numbers it drew, and a playback hands the plugin bytes made for the
// library it was built with (bytesForDraws), found by running that library's distribution.
#pragma once

#include "failure.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sandbox {

// A range the plugin draws a number from, both ends included.
struct DrawRange {
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
};

// The plugin's ranges in angle units: one unit short of a quarter and of a half turn.
inline constexpr DrawRange pitchDraw{-16383, 16383};
inline constexpr DrawRange turnDraw{-32767, 32767};
// Most numbers a round draws: the start's three angles and, in Endless Random, the target's.
inline constexpr std::size_t mostDraws = 6;

// The ranges a round of training mode `mode` draws from, in the plugin's order: none for the
// pack (mode 0); pitch, yaw and roll of the start, and in Endless Random (mode 1) of the target
// as well (its yaw is then made no more than zero); the start's alone in every other mode.
std::span<const DrawRange> drawRanges(int mode);

// Bytes the source hands out when this build's C++ library opens it, before its first value.
std::size_t bytesToOpenSource();

// The numbers the plugin of this build drew from these bytes, taken from the source in order
// (as the entropy tap keeps them) for a round of `mode`; nothing when they run out before the
// round's last number or some are left over.
std::optional<std::vector<std::int32_t>> drawsFromBytes(int mode, std::span<const std::uint8_t> bytes);

// Bytes that make the plugin of this build draw exactly these numbers for a round of `mode`; a
// failure when they are not that many or one lies outside its range.
host::Expected<std::vector<std::uint8_t>> bytesForDraws(int mode, std::span<const std::int32_t> draws);

// The bytes that set a recorded round of `mode` up again on this build: made from its drawn
// numbers (bytesForDraws) when it has them, which any build's plugin draws alike; else its
// recorded bytes as they are, which only the kind of build that drew them maps to the same
// numbers (a round recorded before the numbers were kept). Fails as bytesForDraws does when the
// numbers do not fit the mode.
host::Expected<std::vector<std::uint8_t>> setUpBytes(int mode, std::span<const std::int32_t> draws,
                                                     std::span<const std::uint8_t> recorded);

// The stored form of drawn numbers: each a little-endian 32-bit two's complement number.
std::vector<std::uint8_t> encodeDraws(std::span<const std::int32_t> draws);
// The numbers of the stored form; nothing when its length is not a whole number of them.
std::optional<std::vector<std::int32_t>> decodeDraws(std::span<const std::uint8_t> blob);

}  // namespace sandbox
