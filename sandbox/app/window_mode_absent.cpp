// The window's names in a build that has none (one without SDL 2; each preset's build has a
// window): freeplay always runs headless there.
#include "options.h"
#include "window_mode.h"

#include <cstdio>

namespace freeplay {

bool windowBuilt() { return false; }

std::optional<int> runWindowIfWanted(sandbox::Sandbox&, const Options& options, const Recording&,
                                     sandbox::BoardCommands*) {
    // Started without --headless (from the Explorer, say): the one line that says why no window
    // opens goes to the error output, so that what the console prints stays as headless.
    if (!options.headless) {
        std::fputs("freeplay: this build has no window; it runs headless, console lines from standard input\n", stderr);
    }
    return std::nullopt;
}

}  // namespace freeplay
