#include "print_line.h"

#include <cstdio>

namespace freeplay {

void printLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace freeplay
