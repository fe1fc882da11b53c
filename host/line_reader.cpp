/*
 * Opens regular files of limited size and splits a stream into lines of limited length. Both open
 * functions share openIfRegular(), which reports a missing file separately from other failures, so
 * that one caller can treat it as an error and the other as an empty result. LineReader then takes
 * the open stream byte by byte and carries its running total from one call to the next.
 */
#include "line_reader.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#if defined(_WIN32)
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace host {

namespace {

// The system's reason for an error; `missing` tells whether it is there being no such file.
tl::unexpected<Failure> systemFailure(int error, bool& missing) {
    missing = error == ENOENT;
    return failure(std::strerror(error));
}

// openRegularFile's work; `missing` tells whether a failure is there being no such file.
Expected<OpenedFile> openIfRegular(const std::filesystem::path& path, std::uintmax_t maxBytes, bool& missing) {
    missing = false;
#if defined(_WIN32)
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        missing = true;
        return failure("no such file");
    }
    // Checked before opening, so that a device or pipe is never opened here.
    if (!std::filesystem::is_regular_file(status)) return failure("it is not a regular file");
    OpenedFile file(_wfopen(path.c_str(), L"rb"));
    if (!file) return systemFailure(errno, missing);
    struct _stat64 info {};
    if (_fstat64(_fileno(file.get()), &info) != 0) return systemFailure(errno, missing);
    const std::uintmax_t size = static_cast<std::uintmax_t>(info.st_size);
#else
    // Non-blocking, so that opening a FIFO does not wait for a writer; a regular file ignores it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return systemFailure(errno, missing);
    // Asks about the open descriptor rather than the path, so the answer describes the very file
    // that will be read.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        return systemFailure(error, missing);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return failure("it is not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the stream owns the descriptor and closes it. Only when fdopen() fails must the
    // descriptor still be closed by hand.
    OpenedFile file(::fdopen(fd, "rb"));
    if (!file) {
        const int error = errno;
        ::close(fd);
        return systemFailure(error, missing);
    }
    const std::uintmax_t size = static_cast<std::uintmax_t>(info.st_size);
#endif
    // A file of exactly maxBytes passes. On refusal, `file` closes the stream as it goes out of
    // scope.
    if (size > maxBytes) {
        return failure(fmt::format("it holds {} bytes, more than the {} a file may hold", size, maxBytes));
    }
    return file;
}

}  // namespace

Expected<OpenedFile> openRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    bool missing = false;
    return openIfRegular(path, maxBytes, missing);
}

// Three outcomes: an open file, an empty optional when there is no such file, or a failure for any
// other reason.
Expected<std::optional<OpenedFile>> openRegularFileIfPresent(const std::filesystem::path& path,
                                                             std::uintmax_t maxBytes) {
    bool missing = false;
    Expected<OpenedFile> file = openIfRegular(path, maxBytes, missing);
    if (file) return std::optional<OpenedFile>(std::move(*file));
    if (missing) return std::optional<OpenedFile>();
    return tl::unexpected(std::move(file.error()));
}

std::optional<ReadLine> LineReader::next() {
    ReadLine line;
    bool any = false;
    for (;;) {
        if (total_ >= maxTotalBytes_) {
            truncated_ = std::fgetc(stream_) != EOF;
            break;
        }
        const int c = std::fgetc(stream_);
        if (c == EOF) break;
        ++total_;
        any = true;
        if (c == '\n') return line;
        // Counts the line's bytes without its newline, and goes on counting past the limit. With a
        // limit of 4, "abcdef" keeps "abcd" until the fifth byte discards the text, and comes back
        // as tooLong with 6 bytes.
        ++line.bytes;
        if (line.tooLong) continue;
        if (line.bytes > maxLineBytes_) {
            line.tooLong = true;
            // Swapping with an empty string gives the memory back; clear() may keep it allocated.
            std::string().swap(line.text);
            continue;
        }
        line.text.push_back(static_cast<char>(c));
    }
    // Tells the end of the input from an empty line, which has already returned at its newline.
    // "a\nb" gives "a", then "b", then nothing.
    if (!any) return std::nullopt;
    return line;
}

}  // namespace host
