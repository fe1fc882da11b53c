// Reading an integer at the start of a text the way C's strtol does, for both sides of the SDK:
// the host reads its variables' values so, and the plugin its stored best times.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pluginsdk {

// C's white space in the "C" locale: space, tab, newline, vertical tab, form feed, return.
constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The integer a text begins with: leading white space, an optional sign, then digits; whatever
// follows the digits is ignored. Nothing when no digit comes. A value outside the 32-bit signed
// range comes back one past it (INT32_MIN - 1 or INT32_MAX + 1), so that a caller may clamp it
// or refuse it; test the range before narrowing (the host's clampedLeadingIntOrZero clamps it,
// and reads no digit as 0).
[[nodiscard]] constexpr std::optional<std::int64_t> leadingInt64OrNone(std::string_view text) {
    constexpr std::int64_t pastRange = std::int64_t{INT32_MAX} + 2;  // one past the largest magnitude
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t digitsStart = at;
    std::int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = magnitude * 10 + (text[at] - '0');
        if (magnitude > pastRange) magnitude = pastRange;
    }
    if (at == digitsStart) return std::nullopt;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) return std::int64_t{INT32_MAX} + 1;
    if (value < INT32_MIN) return std::int64_t{INT32_MIN} - 1;
    return value;
}

}  // namespace pluginsdk
