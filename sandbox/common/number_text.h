// How the sandbox reads a number out of a word it is given (a command's word, an option, a
// script's or a setting's value): the whole word, nothing before or after. The game's gravity
// variable is not read this way: it keeps any text it is given, and the sandbox takes its leading
// number, as strtof reads it (sandbox.cpp).
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace sandbox {

// The number the word spells exactly ("12", "-0.5"), or nothing when any character is left over
// or the value does not fit the type.
template <typename Number>
[[nodiscard]] std::optional<Number> parseNumber(std::string_view word) {
    Number value{};
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    if (word.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

}  // namespace sandbox
