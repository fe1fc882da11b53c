// The text a run code travels as: a prefix that names the format, then the payload's bytes and
// their CRC-32 in base64url without padding (letters, digits, '-' and '_': nothing a chat turns
// into markup or a link breaks on). The check is over the payload, so a character mistyped,
// dropped or added is found before any field is read.
#pragma once

#include "failure.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// What every run code begins with.
inline constexpr char runCodePrefix[] = "qlmrun.";
// The longest code text read, in characters: an hour-long round of a pad's inputs fits.
inline constexpr std::size_t longestRunCodeText = std::size_t{4} * 1024 * 1024;

// The IEEE CRC-32 (as zip and PNG compute it) of the bytes.
std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size);

// The payload as a code's text: prefix, base64url of payload and check.
std::string armourPayload(const std::vector<std::uint8_t>& payload);
// The payload of a code's text (spaces and line breaks around it ignored), its check found right;
// or why it is not one: "it is not a run code", "it is damaged (...)".
[[nodiscard]] host::Expected<std::vector<std::uint8_t>> unarmourPayload(std::string_view text);

}  // namespace sandbox
