#include "player_name.h"

#include <fmt/format.h>

#include <algorithm>

namespace board {

namespace {

bool allowed(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

host::Expected<> checkName(std::string_view name) {
    if (name.size() < shortestName || name.size() > longestName) {
        return host::failure(fmt::format("a name is {} to {} characters long", shortestName, longestName));
    }
    if (!std::all_of(name.begin(), name.end(), allowed)) {
        return host::failure("a name holds only letters, digits, '_' and '-'");
    }
    return {};
}

std::string nameKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

}  // namespace board
