// The round history's names in a build that keeps none (Windows): nothing is recorded, and the
// read-outs are refused.
#include "options.h"
#include "round_history.h"

#include <cstdio>

namespace freeplay {

std::filesystem::path historyPath(const Options&) { return {}; }

void registerHistoryVariables(sandbox::Sandbox&) {}

int readHistory(sandbox::Sandbox&, const Options&) {
    std::fprintf(stderr, "freeplay: this build keeps no history\n");
    return usageErrorStatus;
}

struct Recording::Parts {};

Recording::Recording(sandbox::Sandbox&, const Options&) : parts_(std::make_unique<Parts>()) {}

Recording::~Recording() = default;

bool Recording::finish() { return true; }

sandbox::HistoryDb* Recording::history() const { return nullptr; }
sandbox::ReplayCommand* Recording::playback() const { return nullptr; }

}  // namespace freeplay
