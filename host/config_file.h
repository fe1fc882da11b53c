// The configuration file: its NAME "VALUE" lines, and replacing it safely.
//
// Index
//   configSetting   the variable and value one line sets, if it sets one
//   rewriteFile     read, merge and replace a file under a lock, atomically
//   ReplacingFile   a file written beside its target and renamed over it once whole
//   replaceFile     a whole file's bytes put in place that way
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#if defined(_WIN32)
#include <cstdio>
#endif

namespace host {

// The name and value text of a line that sets one variable (NAME VALUE, the value's words joined
// by single spaces, quotes removed); nothing for any other line.
[[nodiscard]] std::optional<std::pair<std::string, std::string>> configSetting(std::string_view line);

// Replaces a file's text with merge(its current text), safely for the file and for whoever else
// writes it:
//   - a symbolic link is followed, and its real file is replaced, keeping that file's mode;
//   - anything but a regular file (a device, a FIFO, a directory) is refused, and so is a file
//     that may not be written (read-only);
//   - writers of one file take turns: an advisory lock is held from the read to the rename, so
//     two processes merging into one file lose no line;
//   - the new text goes to a temporary file of an unpredictable name (mkstemp) beside the real
//     one, is synced to disk, and then renamed over it: a reader sees the old text or the new.
// A missing file is created (and its folder). Returns nothing on success, else the reason.
[[nodiscard]] std::optional<std::string> rewriteFile(
    const std::filesystem::path& path, const std::function<std::string(const std::string& current)>& merge);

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
    // refused. Returns nothing when started, else the reason.
    [[nodiscard]] std::optional<std::string> open(const std::filesystem::path& path);
    // The same for the real file already found and checked (rewriteFile's), given the mode the
    // new file takes (nothing: a new file's, 0666 less the umask).
    [[nodiscard]] std::optional<std::string> openReal(const std::filesystem::path& real, std::optional<unsigned> mode);
    // Appends the bytes. After the first failure nothing more is written: commit() says why.
    void write(std::string_view bytes);
    // Syncs the new file and renames it over the real one. Returns nothing when the new file is
    // in place, else the reason of the first step that failed (the old file then stays).
    [[nodiscard]] std::optional<std::string> commit();

private:
    void discard();

    std::filesystem::path real_;
    std::filesystem::path temporary_;
    std::optional<std::string> failure_;
#if defined(_WIN32)
    std::FILE* file_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Replaces the file at `path` with `bytes` through a ReplacingFile: for pictures, exports and
// other outputs a user names. Returns nothing on success, else the reason.
[[nodiscard]] std::optional<std::string> replaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace host
