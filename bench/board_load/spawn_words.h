// A command's words as posix_spawn takes them: pointers into `words`, which must outlive them,
// ended by a null pointer.
#pragma once

#include <string>
#include <vector>

namespace board_load {

inline std::vector<char*> spawnArguments(std::vector<std::string>& words) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace board_load
