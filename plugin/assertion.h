// Checks for programmer mistakes. They stay in every build: a broken invariant stops the
// process with its message rather than corrupting the training.
#pragma once

#include <cstdio>
#include <cstdlib>

// The default arguments name the caller's file and line (both compilers fill them in there).
inline void checkInvariant(bool holds, const char* message, const char* file = __builtin_FILE(),
                           int line = __builtin_LINE()) {
    if (!holds) {
        std::fprintf(stderr, "Quelmara: %s (%s:%d)\n", message, file, line);
        std::abort();
    }
}
