#include "line_reader.h"

#include <cerrno>
#include <cstring>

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

OpenFailure failure(int error) { return OpenFailure{error == ENOENT, std::strerror(error)}; }

}  // namespace

std::variant<OpenedFile, OpenFailure> openRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
#if defined(_WIN32)
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return OpenFailure{true, "no such file"};
    if (!std::filesystem::is_regular_file(status)) return OpenFailure{false, "it is not a regular file"};
    OpenedFile file(_wfopen(path.c_str(), L"rb"));
    if (!file) return failure(errno);
    struct _stat64 info {};
    if (_fstat64(_fileno(file.get()), &info) != 0) return failure(errno);
    const std::uintmax_t size = static_cast<std::uintmax_t>(info.st_size);
#else
    // Non-blocking, so that opening a FIFO does not wait for a writer; a regular file ignores it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failure(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return failure(error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return OpenFailure{false, "it is not a regular file"};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    OpenedFile file(::fdopen(fd, "rb"));
    if (!file) {
        const int error = errno;
        ::close(fd);
        return failure(error);
    }
    const std::uintmax_t size = static_cast<std::uintmax_t>(info.st_size);
#endif
    if (size > maxBytes) {
        return OpenFailure{false, fmt::format("it holds {} bytes, more than the {} a file may hold", size, maxBytes)};
    }
    return file;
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
        ++line.bytes;
        if (line.tooLong) continue;
        if (line.bytes > maxLineBytes_) {
            line.tooLong = true;
            std::string().swap(line.text);
            continue;
        }
        line.text.push_back(static_cast<char>(c));
    }
    if (!any) return std::nullopt;
    return line;
}

}  // namespace host
