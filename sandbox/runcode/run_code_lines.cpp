#include "run_code_lines.h"

#include "seconds_text.h"

#include <fmt/format.h>

namespace sandbox {

std::string verifiedRoundWords(const VerifiedRun& run) {
    if (run.packRound > 0) return fmt::format("pack round {}", run.packRound);
    return fmt::format("a random round of training mode {}", run.mode);
}

std::string verifiedLine(const VerifiedRun& run) {
    return fmt::format("Verified: {}, {} s at difficulty {} (the plugin ended it on tick {}, as claimed)",
                       verifiedRoundWords(run), tickSecondsText(run.ticks), run.difficulty, run.ticks);
}

std::string notVerifiedLine(const host::Failure& why) { return fmt::format("Not verified: {}", why.message); }

}  // namespace sandbox
