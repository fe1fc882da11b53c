// Text formatting with replacement fields in braces: the standard library's where it has one,
// {fmt} otherwise. Use qlm::format and qlm::format_string; nothing else needs to know which.
#pragma once

#include <version>

#if defined(__cpp_lib_format)
#include <format>
namespace qlm {
using std::format;
template <typename... Args>
using format_string = std::format_string<Args...>;
}  // namespace qlm
#else
#include <fmt/format.h>
namespace qlm {
using fmt::format;
template <typename... Args>
using format_string = fmt::format_string<Args...>;
}  // namespace qlm
#endif
