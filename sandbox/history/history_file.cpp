#include "history_file.h"

#include "path_text.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sandbox {

namespace {

// Moves `from` to `to` where nothing has that name, never replacing a file (a hard link fails
// where the name exists); false, with the error, when it cannot.
[[nodiscard]] bool moveToFreeName(const std::filesystem::path& from, const std::filesystem::path& to,
                                  std::error_code& failure) {
#if !defined(_WIN32)
    if (::link(from.c_str(), to.c_str()) == 0) {
        std::filesystem::remove(from, failure);
        return !failure;
    }
    if (errno == EEXIST) {
        failure = std::make_error_code(std::errc::file_exists);
        return false;
    }
#endif
    std::filesystem::rename(from, to, failure);
    return !failure;
}

}  // namespace

std::filesystem::path withSuffix(std::filesystem::path path, const char* suffix) {
    path += suffix;
    return path;
}

std::string sqliteFileName(const std::filesystem::path& path) { return utf8Text(path); }

FileLook lookAt(const std::filesystem::path& path) {
    static constexpr char header[] = "SQLite format 3";  // with its '\0', the first 16 bytes
    std::error_code failure;
    if (!std::filesystem::exists(path, failure)) return {};
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    const char* name = sqlite3_create_filename(sqliteFileName(failure ? path : absolute).c_str(), "", "", 0, nullptr);
    auto* file = static_cast<sqlite3_file*>(sqlite3_malloc(vfs ? vfs->szOsFile : 0));
    int flags = 0;
    // A file that cannot be read is SQLite's to report.
    FileLook look{FileLook::Database, false};
    if (vfs && name && file &&
        vfs->xOpen(vfs, name, file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags) == SQLITE_OK) {
        sqlite3_int64 size = 0;
        char bytes[20] = {};
        if (file->pMethods->xFileSize(file, &size) == SQLITE_OK && size == 0) {
            look = {};
        } else {
            // A short read fills the rest with zeros.
            const int read = file->pMethods->xRead(file, bytes, sizeof bytes, 0);
            if ((read == SQLITE_OK || read == SQLITE_IOERR_SHORT_READ)) {
                const bool isDatabase =
                    size >= static_cast<sqlite3_int64>(sizeof header) && std::memcmp(bytes, header, sizeof header) == 0;
                // The file format's write and read versions: 2 for WAL.
                look = isDatabase ? FileLook{FileLook::Database, bytes[18] == 2 || bytes[19] == 2}
                                  : FileLook{FileLook::NoDatabase, false};
            }
        }
        file->pMethods->xClose(file);
    }
    sqlite3_free(file);
    sqlite3_free_filename(name);
    return look;
}

bool walWithoutIndex(const std::filesystem::path& path) {
    std::error_code failure;
    return std::filesystem::exists(withSuffix(path, "-wal"), failure) &&
           !std::filesystem::exists(withSuffix(path, "-shm"), failure);
}

#if defined(_WIN32)
void makePrivate(const std::filesystem::path&) {}
#else
void makePrivate(const std::filesystem::path& path) {
    auto keepPrivate = [](const std::filesystem::path& file) {
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 077) == 0) return;
        if (info.st_uid == ::geteuid()) ::chmod(file.c_str(), info.st_mode & 07700);
    };
    keepPrivate(path);
    for (const char* suffix : historyCompanionSuffixes) keepPrivate(withSuffix(path, suffix));
}
#endif

host::Expected<std::filesystem::path> moveAside(const std::filesystem::path& path) {
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::filesystem::path aside =
            withSuffix(path, attempt == 1 ? ".corrupt" : fmt::format(".corrupt-{}", attempt).c_str());
        std::error_code failure;
        bool taken = std::filesystem::exists(aside, failure);
        for (const char* suffix : historyCompanionSuffixes)
            taken = taken || std::filesystem::exists(withSuffix(aside, suffix), failure);
        if (taken) continue;
        if (!moveToFreeName(path, aside, failure)) {
            if (failure == std::errc::file_exists) continue;
            return host::failure(failure.message());
        }
        // A journal of the old file goes with it: it must not be applied to the new one.
        for (const char* suffix : historyCompanionSuffixes) {
            const std::filesystem::path companion = withSuffix(path, suffix);
            if (!std::filesystem::exists(companion, failure)) continue;
            if (!moveToFreeName(companion, withSuffix(aside, suffix), failure)) {
                return host::failure(fmt::format("{} stays: {}", utf8Text(companion), failure.message()));
            }
        }
        makePrivate(aside);
        return aside;
    }
    return host::failure("every .corrupt name beside it is taken");
}

}  // namespace sandbox
