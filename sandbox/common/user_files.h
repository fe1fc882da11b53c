// Where the sandbox keeps a user's files when no path is given: the XDG base folders.
#pragma once

#include <filesystem>
#include <optional>

namespace sandbox {

// NAME in the program's folder ("quelmara") under the folder that the XDG variable names, or,
// when it is unset or empty, under HOME/homeFallback (".config", ".local/share"); nothing when
// HOME is unset too.
std::optional<std::filesystem::path> userFileUnderHome(const char* xdgVariable,
                                                       const std::filesystem::path& homeFallback,
                                                       const std::filesystem::path& name);

// userFileUnderHome, or just NAME, in the current folder, where there is no home.
std::filesystem::path userFile(const char* xdgVariable, const std::filesystem::path& homeFallback,
                               const std::filesystem::path& name);

}  // namespace sandbox
