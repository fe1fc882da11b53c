#include "user_files.h"

#include <cstdlib>
#include <system_error>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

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

void keepProgramFolderPrivate(const std::filesystem::path&) {}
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

namespace {

// Whether the folder is the program's folder under one of the XDG folders it keeps files in.
bool isProgramFolder(const std::filesystem::path& folder) {
    if (folder.filename() != programFolder) return false;
    const struct {
        const char* variable;
        const char* fallback;
    } bases[] = {{"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"}};
    for (const auto& base : bases) {
        const std::optional<std::filesystem::path> own = userFileUnderHome(base.variable, base.fallback, "file");
        std::error_code failure;
        if (own && std::filesystem::equivalent(own->parent_path(), folder, failure)) return true;
    }
    return false;
}

}  // namespace

void keepProgramFolderPrivate(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || (info.st_mode & 077) == 0) return;
    if (info.st_uid == ::geteuid() && isProgramFolder(folder)) ::chmod(folder.c_str(), info.st_mode & 07700);
}
#endif

}  // namespace sandbox
