#include "utf8_arguments.h"

#if defined(_WIN32)
#include "windows_api.h"

#include <shellapi.h>
#endif

namespace freeplay {

namespace {

#if defined(_WIN32)
std::string utf8(const wchar_t* word) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, word, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, word, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();  // the terminating zero
    return text;
}

// The wide command line's words, or none where Windows cannot split it.
std::vector<std::string> wideWords() {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> found;
    if (!words) return found;
    for (int i = 0; i < count; ++i) found.push_back(utf8(words[i]));
    LocalFree(words);
    return found;
}
#endif

}  // namespace

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
#if defined(_WIN32)
    words_ = wideWords();
#endif
    if (words_.empty()) words_.assign(argv, argv + argc);
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
}

}  // namespace freeplay
