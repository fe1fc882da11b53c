#include "path_text.h"

namespace sandbox {

std::filesystem::path pathFromUtf8(std::string_view text) {
#if defined(_WIN32)
    return {std::u8string(text.begin(), text.end())};
#else
    return {text};
#endif
}

std::string utf8Text(const std::filesystem::path& path) {
#if defined(_WIN32)
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
#else
    return path.string();
#endif
}

}  // namespace sandbox
