#include "replacing_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace host {

namespace {

std::string systemError() { return std::strerror(errno); }

#if !defined(_WIN32)

[[nodiscard]] bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

#endif

}  // namespace

std::filesystem::path realFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical;
}

#if defined(_WIN32)

void makeFolders(const std::filesystem::path& folder) {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
}

Expected<> ReplacingFile::open(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return failure("it is not a regular file");
    }
    return openReal(path, std::nullopt);
}

Expected<> ReplacingFile::openReal(const std::filesystem::path& real, std::optional<unsigned>) {
    real_ = real;
    temporary_ = real;
    temporary_ += fmt::format(".{}.new", _getpid());
    file_ = _wfopen(temporary_.c_str(), L"wb");
    if (!file_) return failure(fmt::format("cannot make a temporary file beside it: {}", systemError()));
    return {};
}

void ReplacingFile::write(std::string_view bytes) {
    if (failure_ || !file_) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failure_ = Failure{systemError()};
}

Expected<> ReplacingFile::commit() {
    if (!file_ && !failure_) failure_ = Failure{"nothing was opened"};
    if (!failure_ && (std::fflush(file_) != 0 || _commit(_fileno(file_)) != 0)) failure_ = Failure{systemError()};
    if (file_ && std::fclose(std::exchange(file_, nullptr)) != 0 && !failure_) failure_ = Failure{systemError()};
    if (!failure_) {
        std::error_code error;
        std::filesystem::rename(temporary_, real_, error);
        if (error) failure_ = Failure{error.message()};
    }
    if (failure_) {
        discard();
        return tl::unexpected(*failure_);
    }
    temporary_.clear();
    return {};
}

void ReplacingFile::discard() {
    if (file_) std::fclose(std::exchange(file_, nullptr));
    std::error_code ignored;
    if (!temporary_.empty()) std::filesystem::remove(std::exchange(temporary_, {}), ignored);
}

#else

void makeFolders(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    std::error_code failure;
    if (std::filesystem::is_directory(folder, failure)) return;
    if (folder.has_parent_path() && folder.parent_path() != folder) makeFolders(folder.parent_path());
    ::mkdir(folder.c_str(), 0700);
}

Expected<> ReplacingFile::open(const std::filesystem::path& path) {
    const std::filesystem::path real = realFile(path);
    struct stat info {};
    if (::stat(real.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return failure("it is not a regular file");
        return openReal(real, info.st_mode & 07777);
    }
    if (errno != ENOENT) return failure(systemError());
    return openReal(real, std::nullopt);
}

Expected<> ReplacingFile::openReal(const std::filesystem::path& real, std::optional<unsigned> mode) {
    real_ = real;
    // A name nobody can guess, made only where none is (O_EXCL); a new file's mode is 0666 less
    // the umask, as the file would have had if written in place.
    // Drawn from the device itself, not through std::random_device, which in the browser build's
    // C++ library calls getentropy: freeplay stands in for that to keep the plugin's own draws.
    std::FILE* const device = std::fopen("/dev/urandom", "rb");
    auto draw = [device] {
        std::uint32_t value = 0;
        if (!device || std::fread(&value, sizeof value, 1, device) != 1) value = static_cast<std::uint32_t>(::getpid());
        return value;
    };
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        std::filesystem::path candidate = real;
        candidate += fmt::format(".{:08x}{:08x}.new", draw(), draw());
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? 0600 : 0666);
        if (fd_ >= 0) temporary_ = std::move(candidate);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    const std::string whyNot = fd_ < 0 ? systemError() : std::string();
    if (device) std::fclose(device);
    if (fd_ < 0) return failure(fmt::format("cannot make a temporary file beside it: {}", whyNot));
    if (mode && ::fchmod(fd_, static_cast<mode_t>(*mode)) != 0) failure_ = Failure{systemError()};
    return {};
}

void ReplacingFile::write(std::string_view bytes) {
    if (failure_ || fd_ < 0) return;
    if (!writeAll(fd_, bytes)) failure_ = Failure{systemError()};
}

Expected<> ReplacingFile::commit() {
    if (fd_ < 0 && !failure_) failure_ = Failure{"nothing was opened"};
    if (!failure_ && ::fsync(fd_) != 0) failure_ = Failure{systemError()};
    if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0 && !failure_) failure_ = Failure{systemError()};
    if (!failure_ && ::rename(temporary_.c_str(), real_.c_str()) != 0) failure_ = Failure{systemError()};
    if (failure_) {
        discard();
        return tl::unexpected(*failure_);
    }
    temporary_.clear();
    // The rename itself on disk: sync the folder (best effort; some file systems refuse it).
    const int folder =
        ::open(real_.has_parent_path() ? real_.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

void ReplacingFile::discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) ::unlink(std::exchange(temporary_, {}).c_str());
}

#endif

ReplacingFile::~ReplacingFile() { discard(); }

Expected<> replaceFile(const std::filesystem::path& path, std::string_view bytes) {
    ReplacingFile replacement;
    if (auto opened = replacement.open(path); !opened) return opened;
    replacement.write(bytes);
    return replacement.commit();
}

}  // namespace host
