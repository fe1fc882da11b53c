// A player's name on the board: 3 to 24 letters, digits, '_' or '-', unique regardless of case.
#pragma once

#include "failure.h"

#include <string>
#include <string_view>

namespace board {

inline constexpr std::size_t shortestName = 3;
inline constexpr std::size_t longestName = 24;

// The name as it may be registered, or why not.
[[nodiscard]] host::Expected<> checkName(std::string_view name);
// What two names that differ only in case share: the name in lower case (ASCII: no other letters
// are allowed).
std::string nameKey(std::string_view name);

}  // namespace board
