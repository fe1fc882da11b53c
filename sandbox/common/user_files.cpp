#include "user_files.h"

#include <cstdlib>

namespace sandbox {

namespace {

constexpr char programFolder[] = "quelmara";

}  // namespace

std::optional<std::filesystem::path> userFileUnderHome(const char* xdgVariable,
                                                       const std::filesystem::path& homeFallback,
                                                       const std::filesystem::path& name) {
    if (const char* xdg = std::getenv(xdgVariable); xdg && *xdg) {
        return std::filesystem::path(xdg) / programFolder / name;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / homeFallback / programFolder / name;
    }
    return std::nullopt;
}

std::filesystem::path userFile(const char* xdgVariable, const std::filesystem::path& homeFallback,
                               const std::filesystem::path& name) {
    return userFileUnderHome(xdgVariable, homeFallback, name).value_or(name);
}

}  // namespace sandbox
