// Where freeplay's console lines go: standard output, a line at a time.
#pragma once

#include <string>

namespace freeplay {

// Writes the line and a newline to standard output and flushes, so a reader of the pipe sees each
// line as it comes. Use it as the console's log sink and for the history's messages.
void printLine(const std::string& line);

}  // namespace freeplay
