// The configuration file: its NAME "VALUE" lines, and rewriting it safely.
//
// Index
//   configSetting   the variable and value one line sets, if it sets one
//   rewriteFile     read, merge and replace a file under a lock, atomically
#pragma once

#include "failure.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace host {

// The name and value text of a line that sets one variable (NAME VALUE, the value's words joined
// by single spaces, quotes removed); nothing for any other line.
[[nodiscard]] std::optional<std::pair<std::string, std::string>> configSetting(std::string_view line);

// Replaces a file's text with merge(its current text), safely for the file and for whoever else
// writes it:
//   - a symbolic link is followed, and its real file is replaced, keeping that file's mode for
//     its owner; group and others lose theirs (the file is the player's alone: 0644 becomes 0600);
//   - anything but a regular file (a device, a FIFO, a directory) is refused, and so is a file
//     that may not be written (read-only);
//   - writers of one file take turns: an advisory lock is held from the read to the rename, so
//     two processes merging into one file lose no line; one that another program holds for longer
//     than FolderLock::patience (the folder's or the file's) is not waited for: the file stays;
//   - the new text goes to a temporary file of an unpredictable name (mkstemp) beside the real
//     one, is synced to disk, and then renamed over it: a reader sees the old text or the new.
// A missing file is created (0600), and its missing folders (0700, makeFolders). Fails with the
// reason the file was not replaced.
[[nodiscard]] Expected<> rewriteFile(const std::filesystem::path& path,
                                     const std::function<std::string(const std::string& current)>& merge);

}  // namespace host
