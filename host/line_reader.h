// Reading console lines from files and streams with bounds: only regular files are opened, up to
// a size limit, and each line is read up to a length limit. A longer line is skipped to its end,
// never held whole, so that neither a FIFO, a device nor a line without end can hang the program
// or fill its memory.
#pragma once

#include "failure.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace host {

// The largest file read as console lines (exec, the configuration file): 1 MiB.
inline constexpr std::uintmax_t maxReadFileBytes = std::uintmax_t{1024} * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenedFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for reading if it is a regular file of at most maxBytes. Never blocks: a FIFO or a
// device is refused without being waited on. Fails with the reason: "it is not a regular file",
// "it holds N bytes, more than ...", the system's text (a missing file's too).
[[nodiscard]] Expected<OpenedFile> openRegularFile(const std::filesystem::path& path,
                                                   std::uintmax_t maxBytes = maxReadFileBytes);
// The same, but a missing file is no failure: nothing is opened, for a file that need not be
// there (the configuration file on a first run).
[[nodiscard]] Expected<std::optional<OpenedFile>> openRegularFileIfPresent(const std::filesystem::path& path,
                                                                           std::uintmax_t maxBytes = maxReadFileBytes);

// One line as read: its text without the newline, or, when it was longer than the limit, only
// its length.
struct ReadLine {
    std::string text;
    std::size_t bytes = 0;
    bool tooLong = false;
};

// Reads a stream line by line. The stream stays the caller's.
class LineReader {
public:
    // maxTotalBytes: the reader stops there as at the end of the input (truncated() tells).
    LineReader(std::FILE* stream, std::size_t maxLineBytes, std::uintmax_t maxTotalBytes = UINTMAX_MAX)
        : stream_(stream), maxLineBytes_(maxLineBytes), maxTotalBytes_(maxTotalBytes) {}

    // The next line; nothing at the end of the input. A last line without a newline counts.
    [[nodiscard]] std::optional<ReadLine> next();
    // Whether reading stopped at the total limit before the end of the input.
    bool truncated() const { return truncated_; }

private:
    std::FILE* stream_;
    std::size_t maxLineBytes_;
    std::uintmax_t maxTotalBytes_;
    std::uintmax_t total_ = 0;
    bool truncated_ = false;
};

}  // namespace host
