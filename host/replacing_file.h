// Replacing a file whole: the new bytes are written beside it and renamed over it once complete,
// so that a reader, or a write that fails half way, never sees a partial file.
//
// Index
//   realFile        the file a path names, symbolic links followed
//   makeFolders     the missing folders of a path made, for its owner only
//   ReplacingFile   a file written beside its target and renamed over it once whole
//   replaceFile     a whole file's bytes put in place that way
#pragma once

#include "failure.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#if defined(_WIN32)
#include <cstdio>
#endif

namespace host {

// The real file behind a path: symbolic links followed, when the path exists; else the path.
[[nodiscard]] std::filesystem::path realFile(const std::filesystem::path& path);

// Makes the folder and those above it that are missing, each open to its owner only (0700),
// as a user's own files go in them; folders that are there are left as they are. Best effort:
// where one cannot be made, writing in it says why.
void makeFolders(const std::filesystem::path& folder);

// A file being replaced: what is written goes to a temporary file of an unpredictable name
// beside the real one (a symbolic link is followed), and commit() syncs it and renames it over
// the real file, so that a reader, or a write that fails half way (a full disk), leaves the old
// file whole. A replacement dropped without a commit leaves nothing behind.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Starts replacing the file at `path` (made when missing, keeping its mode when not); call
    // once, before writing. Anything but a regular file there (a device, a FIFO, a folder) is
    // refused. Fails with the reason it cannot start.
    [[nodiscard]] Expected<> open(const std::filesystem::path& path);
    // The same for the real file already found and checked (rewriteFile's), given the mode the
    // new file takes (nothing: a new file's, 0666 less the umask). The temporary file is open to
    // its owner only until it takes that mode.
    [[nodiscard]] Expected<> openReal(const std::filesystem::path& real, std::optional<unsigned> mode);
    // Appends the bytes. After the first failure nothing more is written: commit() says why.
    void write(std::string_view bytes);
    // Syncs the new file and renames it over the real one. Fails, when the new file is not in
    // place, with the reason of the first step that failed (the old file then stays).
    [[nodiscard]] Expected<> commit();

private:
    void discard();

    std::filesystem::path real_;
    std::filesystem::path temporary_;
    std::optional<Failure> failure_;
#if defined(_WIN32)
    std::FILE* file_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Replaces the file at `path` with `bytes` through a ReplacingFile: for pictures, exports and
// other outputs a user names. Fails with the reason the file was not replaced.
[[nodiscard]] Expected<> replaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace host
