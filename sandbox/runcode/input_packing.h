// A round's inputs, as the history keeps them (round_record.h: three 16-bit steps a tick), packed
// for a run code. Ticks come in groups: one byte tells, for each axis, whether its step is the
// last tick's, zero, the last tick's negated or a new one (its difference from the last, a zigzag
// varint, follows), and how many ticks in a row hold it. A keyboard's held keys are a few groups a
// second; a pad's or the autopilot's changing steps two or three bytes a tick.
#pragma once

#include "failure.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sandbox {

// Appends the packed form of the stored inputs to `out`; a trailing partial tick is left out.
void packInputs(const std::vector<std::uint8_t>& stored, std::vector<std::uint8_t>& out);

// Reads exactly `ticks` ticks' packed inputs from bytes[at..], advancing `at`, into the stored
// form; fails, allocating nothing past `ticks` ticks, where the bytes end first, hold a step
// outside -32767..32767 or a group runs past `ticks`.
[[nodiscard]] host::Expected<std::vector<std::uint8_t>> unpackInputs(const std::vector<std::uint8_t>& bytes,
                                                                     std::size_t& at, int ticks);

// Zigzag varints, as the code's other fields use them too.
void appendVarint(std::vector<std::uint8_t>& out, std::uint64_t value);
// Reads one of at most `most`; fails where the bytes end first or it is larger.
[[nodiscard]] host::Expected<std::uint64_t> readVarint(const std::vector<std::uint8_t>& bytes, std::size_t& at,
                                                       std::uint64_t most);
constexpr std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
constexpr std::int64_t unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1u);
}

}  // namespace sandbox
