// An exclusive advisory lock on a folder, for work on files in it that must not interleave with
// the same work by another process (replacing a file, moving one aside).
#pragma once

#include <filesystem>

namespace host {

// Locks the folder for as long as it lives, waiting for any other holder first. Cooperative: only
// code that takes the same lock waits for it. Where the folder cannot be opened (or on Windows) it
// locks nothing, and the work goes on unguarded. Do not take a second FolderLock on the same folder
// in one thread while holding one: it waits for itself.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // The open folder (to sync a rename in it), or -1 where none is held.
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace host
