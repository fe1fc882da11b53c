#include "main_guard.h"

#include <cstdio>
#include <exception>

namespace freeplay {

int runGuarded(int (*run)(int argc, char** argv), int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "freeplay: stopped: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "freeplay: stopped by an unknown failure\n");
    }
    return 1;
}

}  // namespace freeplay
