// What tells one file from another at a path, for a connection that must notice its file being
// deleted, moved away or replaced while it records: the file's identity (its device and inode,
// or volume and file index on Windows), and its size and modification time, which change when
// other bytes are written over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace sandbox {

struct FileMark {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // in the system's own units

    // The same file, whatever was written into it.
    [[nodiscard]] bool sameFile(const FileMark& other) const { return device == other.device && inode == other.inode; }
    // The same file with the same size and time of its last change.
    bool operator==(const FileMark&) const = default;
};

// The mark of the file at `path` now; nothing where there is none (or it cannot be looked at).
[[nodiscard]] std::optional<FileMark> markOf(const std::filesystem::path& path);

}  // namespace sandbox
