// Where the sandbox keeps a user's files when no path is given: the XDG base folders on Linux,
// the roaming application data folder (%APPDATA%\Quelmara\) on Windows.
#pragma once

#include <filesystem>
#include <optional>

namespace sandbox {

// Linux: NAME in the program's folder ("quelmara") under the folder that the XDG variable names,
// or, when it is unset or empty, under HOME/homeFallback (".config", ".local/share"); nothing
// when HOME is unset too. Windows: NAME in %APPDATA%\Quelmara\ whatever the XDG variable and the
// fallback (config and history share the one folder there); nothing when APPDATA is unset.
// The folder is not made here: whoever writes the file first makes it, open to the user alone
// (host::makeFolders).
std::optional<std::filesystem::path> userFileUnderHome(const char* xdgVariable,
                                                       const std::filesystem::path& homeFallback,
                                                       const std::filesystem::path& name);

// Where `folder` is the program's own folder that userFileUnderHome names (for the settings or
// for the data), and others may enter it (one that an older freeplay made 0755), makes it the
// user's alone (0700): called as a file in it is about to be written. Any other folder, such as
// one the user named or the XDG folder itself, is left as it is; nothing on Windows, where the
// folder is in the user's own profile.
void keepProgramFolderPrivate(const std::filesystem::path& folder);

}  // namespace sandbox
