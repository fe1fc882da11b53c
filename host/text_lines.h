// A text taken line by line, for configuration texts held in memory.
#pragma once

#include <string_view>

namespace host {

// Calls visit(line) for each line of text in order, without its '\n' (a '\r' before it stays).
// A last line without '\n' counts; an empty text has no lines, and a text ending in '\n' has no
// empty line after it. The views point into text: use them before text goes away.
template <typename Visit>
void forEachLine(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        visit(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

}  // namespace host
