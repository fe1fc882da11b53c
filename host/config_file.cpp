#include "config_file.h"

#include "console.h"
#include "folder_lock.h"
#include "game_values.h"
#include "line_reader.h"
#include "replacing_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#if !defined(_WIN32)
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace host {

namespace {

#if !defined(_WIN32)

std::string systemError() { return std::strerror(errno); }

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

[[nodiscard]] Expected<> readAll(int fd, std::string& text) {
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failure(systemError());
        if (got == 0) return {};
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > maxReadFileBytes) {
            return failure(
                fmt::format("it holds more than the {} bytes a configuration file may hold", maxReadFileBytes));
        }
    }
}

// Locks the open file, trying again until `giveUp`: a writer of ours holds the folder's lock
// first, so only another program holds the file's for longer, and it is not waited for.
[[nodiscard]] Expected<> lockFile(int fd, std::chrono::steady_clock::time_point giveUp) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return failure(systemError());
        if (std::chrono::steady_clock::now() >= giveUp) return failure("another program holds it locked");
        std::this_thread::sleep_for(lockRetryInterval);
    }
    return {};
}

// Opens and locks the real file, creating it (for its owner only) when missing; retries when
// another writer replaced the file between the open and the lock, so that the lock is always on
// the file now at the path.
[[nodiscard]] Expected<> openLocked(const std::filesystem::path& real, Descriptor& locked, struct stat& info) {
    const auto giveUp = std::chrono::steady_clock::now() + FolderLock::patience;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(real.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) return failure(errno == EISDIR ? "it is not a regular file" : systemError());
        locked.reset(fd);
        if (::fstat(fd, &info) != 0) return failure(systemError());
        if (!S_ISREG(info.st_mode)) return failure("it is not a regular file");
        if ((info.st_mode & 0222) == 0 || ::access(real.c_str(), W_OK) != 0) return failure("it is read-only");
        if (auto held = lockFile(fd, giveUp); !held) return held;
        struct stat now {};
        if (::stat(real.c_str(), &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return {};
        }
    }
    return failure("other writers keep replacing it");
}

#endif

}  // namespace

std::optional<std::pair<std::string, std::string>> configSetting(std::string_view line) {
    const auto commands = splitCommandLine(line);
    if (commands.size() != 1 || commands.front().size() < 2) return std::nullopt;
    const std::vector<std::string>& words = commands.front();
    std::string value = words[1];
    for (std::size_t i = 2; i < words.size(); ++i) value += " " + words[i];
    return std::pair{words.front(), std::move(value)};
}

#if defined(_WIN32)

Expected<> rewriteFile(const std::filesystem::path& path,
                       const std::function<std::string(const std::string& current)>& merge) {
    std::error_code error;
    if (path.has_parent_path()) makeFolders(path.parent_path());
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    std::string current;
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_regular_file(status)) return failure("it is not a regular file");
        if ((status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none) {
            return failure("it is read-only");
        }
        Expected<OpenedFile> opened = openRegularFile(path);
        if (!opened) return tl::unexpected(std::move(opened.error()));
        LineReader reader(opened->get(), Console::maxLineBytes);
        while (const auto line = reader.next()) {
            if (!line->tooLong) current += line->text + "\n";
        }
    }
    ReplacingFile replacement;
    if (auto opened = replacement.openReal(path, std::nullopt); !opened) return opened;
    replacement.write(merge(current));
    return replacement.commit();
}

#else

Expected<> rewriteFile(const std::filesystem::path& path,
                       const std::function<std::string(const std::string& current)>& merge) {
    const std::filesystem::path real = realFile(path);
    if (real.has_parent_path()) makeFolders(real.parent_path());

    // Writers queue on the folder first: its lock, unlike the file's, is never on an inode that a
    // rename replaces, so a busy writer cannot starve another by replacing the file again and again.
    // Where another program holds it, the file may be half way through a replacement: it stays.
    const FolderLock folder(real.parent_path());
    if (!folder.taken()) return folder.taken();
    Descriptor locked;
    struct stat info {};
    if (auto opened = openLocked(real, locked, info); !opened) return opened;
    std::string current;
    if (auto read = readAll(locked.get(), current); !read) return read;
    const std::string text = merge(current);

    ReplacingFile replacement;
    // The player's settings are theirs alone: the new file is open to its owner only.
    if (auto opened = replacement.openReal(real, info.st_mode & 07700); !opened) return opened;
    replacement.write(text);
    return replacement.commit();
}

#endif

}  // namespace host
