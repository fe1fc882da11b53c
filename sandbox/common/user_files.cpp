#include "user_files.h"

#include <cstdlib>

namespace sandbox {

namespace {

#if defined(_WIN32)
constexpr char programFolder[] = "Quelmara";
#else
constexpr char programFolder[] = "quelmara";
#endif

}  // namespace

#if defined(_WIN32)
std::optional<std::filesystem::path> userFileUnderHome(const char*, const std::filesystem::path&,
                                                       const std::filesystem::path& name) {
    // The wide form, so that a user name outside the ANSI code page still names the folder.
    if (const wchar_t* appData = ::_wgetenv(L"APPDATA"); appData && *appData) {
        return std::filesystem::path(appData) / programFolder / name;
    }
    return std::nullopt;
}
#else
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
#endif

}  // namespace sandbox
