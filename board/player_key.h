// A player's key: 32 random bytes from the operating system, shown to the player once as 64 hex
// digits, kept by the board only as its SHA-256 (OpenSSL's libcrypto), and compared in constant
// time.
#pragma once

#include "failure.h"

#include <string>
#include <string_view>

namespace board {

inline constexpr std::size_t keyBytes = 32;

// A new key's text, or why the system gave no random bytes.
[[nodiscard]] host::Expected<std::string> newKey();
// Whether the text has a key's form (64 lower-case hex digits).
bool looksLikeKey(std::string_view key);
// The key's hash as the board stores it: SHA-256, 64 hex digits.
std::string keyHash(std::string_view key);
// Whether two hashes are the same, in a time that does not depend on where they differ.
bool sameHash(std::string_view a, std::string_view b);

}  // namespace board
