// An exclusive advisory lock on a folder, for work on files in it that must not interleave with
// the same work by another process (replacing a file, moving one aside).
#pragma once

#include "failure.h"

#include <chrono>
#include <filesystem>

namespace host {

// Locks the folder for as long as it lives, waiting a little for another holder first: a writer
// of ours holds it for one file's replacement, far less than the wait, and changes the folder as
// it does (the wait starts again then); a program that holds it for the whole wait without
// changing the folder is not waited for (taken() says so, and the work must not go on). Cooperative: only
// code that takes the same lock waits for it. Where the folder cannot be opened (or on Windows) it
// locks nothing, and the work goes on unguarded. A second FolderLock on the same folder in one
// thread, while one is held, is never had.
class FolderLock {
public:
    // How long the lock is waited for while the folder does not change.
    static constexpr std::chrono::milliseconds patience{500};

    explicit FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait = patience);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Whether the work may go on: the lock is held, or there is nothing to lock. Fails where
    // another program held the lock for longer than the wait.
    [[nodiscard]] const Expected<>& taken() const { return taken_; }
    // The open folder (to sync a rename in it), or -1 where none is held.
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    Expected<> taken_;
};

}  // namespace host
