#include "history_connection.h"

#include <fmt/format.h>

#include <cctype>
#include <string>
#include <system_error>
#include <utility>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sandbox {

namespace {

// A file: URI of the path, each byte that a URI would read otherwise escaped. On Windows the
// path goes with forward slashes and its drive's colon as it is ("file:///C:/Users/...").
std::string fileUri(const std::filesystem::path& path) {
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
#if defined(_WIN32)
    std::string uri = "file:///";
    const std::u8string generic = (failure ? path : absolute).generic_u8string();
    const std::string name(generic.begin(), generic.end());
    constexpr char keptAsIs = ':';
#else
    std::string uri = "file://";
    const std::string name = (failure ? path : absolute).string();
    constexpr char keptAsIs = '/';
#endif
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == keptAsIs || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += c;
        } else {
            uri += fmt::format("%{:02X}", byte);
        }
    }
    return uri;
}

// The connection SQLite opened, or why it could not.
host::Expected<Connection> opened(int result, sqlite3* db) {
    Connection connection(db);
    if (result == SQLITE_OK) return connection;
    return host::failure(db ? sqlite3_errmsg(db) : "out of memory");
}

// Makes the file, where it is missing, for the user alone, before SQLite would make it open to
// all (0644); its companions take its mode. Only a file made here is closed here: closing a
// descriptor of one that this process's connections have open would drop their locks.
void createPrivately(const std::filesystem::path& path) {
#if !defined(_WIN32)
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
#else
    static_cast<void>(path);
#endif
}

}  // namespace

host::Expected<Connection> openUnchanging(const std::filesystem::path& path, const FileLook& look) {
    std::error_code failure;
    const bool wal = std::filesystem::exists(withSuffix(path, "-wal"), failure);
    if (look.walMode && walWithoutIndex(path)) {
        return host::failure("its -wal has no -shm beside it, which reading would make");
    }
    const std::string uri = fileUri(path) + (look.walMode && !wal ? "?immutable=1" : "");
    sqlite3* db = nullptr;
    const int result =
        sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    return opened(result, db);
}

host::Expected<Connection> openWritable(const std::filesystem::path& path) {
    createPrivately(path);
    makePrivate(path);
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(sqliteFileName(path).c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    return opened(result, db);
}

}  // namespace sandbox
