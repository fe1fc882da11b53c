#include "folder_lock.h"

#include "game_values.h"

#if !defined(_WIN32)
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#endif

namespace host {

#if defined(_WIN32)

FolderLock::FolderLock(const std::filesystem::path&, std::chrono::milliseconds) {}
FolderLock::~FolderLock() = default;

#else

FolderLock::FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait)
    : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    // Tried again and again rather than waited for in the kernel, which would wait for as long
    // as anyone who may open the folder cares to hold it. The wait starts again whenever the
    // folder changes: a writer of ours replaces a file in it as it holds the lock, and a busy one
    // that takes it again and again is waited for, but a program that merely holds it is not.
    auto giveUp = std::chrono::steady_clock::now() + wait;
    struct timespec seen {};
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            ::close(std::exchange(fd_, -1));  // a file system without locks: unguarded, as before
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        struct stat info {};
        if (::fstat(fd_, &info) == 0 && (info.st_ctim.tv_sec != seen.tv_sec || info.st_ctim.tv_nsec != seen.tv_nsec)) {
            if (seen.tv_sec != 0 || seen.tv_nsec != 0) giveUp = now + wait;
            seen = info.st_ctim;
        }
        if (now >= giveUp) break;
        std::this_thread::sleep_for(lockRetryInterval);
    }
    ::close(std::exchange(fd_, -1));
    taken_ = failure("another program holds its folder locked");
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

#endif

}  // namespace host
