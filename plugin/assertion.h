// Checks for programmer mistakes. They stay in every build: a broken invariant stops the
// process with its message rather than corrupting the training.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <source_location>

inline void checkInvariant(bool holds, const char* message,
                           std::source_location where = std::source_location::current()) {
    if (!holds) {
        std::fprintf(stderr, "Quelmara: %s (%s:%u)\n", message, where.file_name(),
                     static_cast<unsigned>(where.line()));
        std::abort();
    }
}
