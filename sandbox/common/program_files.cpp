#include "program_files.h"

#include <system_error>

#if defined(_WIN32)
#include "windows_api.h"

#include <vector>
#endif

namespace sandbox {

namespace {

// The installed tree's library folder, from the program's folder.
const std::filesystem::path installedLibraryFolder = std::filesystem::path("..") / "lib" / "quelmara";

std::filesystem::path fromArgument(const char* argv0) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(argv0, error);
    return error ? std::filesystem::path(argv0) : path;
}

}  // namespace

std::filesystem::path runningProgramFile(const char* argv0) {
#if defined(_WIN32)
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return fromArgument(argv0);
        if (length < name.size()) return std::filesystem::path(std::wstring(name.data(), length));
        name.resize(name.size() * 2);
    }
#elif defined(__linux__)
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? fromArgument(argv0) : path;
#else
    return fromArgument(argv0);
#endif
}

std::filesystem::path libraryBesideProgram(const std::filesystem::path& programFolder,
                                           const std::filesystem::path& name) {
    std::filesystem::path beside = programFolder / name;
    std::error_code error;
    if (std::filesystem::exists(beside, error)) return beside;
    std::filesystem::path installed = (programFolder / installedLibraryFolder / name).lexically_normal();
    if (std::filesystem::exists(installed, error)) return installed;
    return beside;
}

}  // namespace sandbox
