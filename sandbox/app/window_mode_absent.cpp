// The window's names in a build that has none (Windows): freeplay always runs headless there.
#include "window_mode.h"

namespace freeplay {

bool windowBuilt() { return false; }

std::optional<int> runWindowIfWanted(sandbox::Sandbox&, const Options&, const Recording&) { return std::nullopt; }

}  // namespace freeplay
