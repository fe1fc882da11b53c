// Paths to and from the program's text, which is UTF-8 everywhere (the command line, console
// lines, what is printed). std::filesystem reads and writes a narrow string in the system's own
// encoding, which on Windows is the ANSI code page: a name outside it (a folder named in Japanese,
// say) would turn into question marks or fail. These go through UTF-8 on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sandbox {

std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8Text(const std::filesystem::path& path);

}  // namespace sandbox
