#include "verify_mode.h"

#include "options.h"
#include "print_line.h"
#include "run_sharing.h"
#include "run_verifier.h"

#include "seconds_text.h"

#include <fmt/format.h>

#include <cstdio>

namespace freeplay {

namespace {

std::string roundWords(const sandbox::VerifiedRun& run) {
    if (run.packRound > 0) return fmt::format("pack round {}", run.packRound);
    return fmt::format("a random round of training mode {}", run.mode);
}

}  // namespace

int verifyRun(const Options& options) {
    const host::Expected<std::string> code = sandbox::runCodeText(*options.verifyRun);
    if (!code) {
        std::fprintf(stderr, "freeplay: %s\n", code.error().message.c_str());
        return 1;
    }
    const host::Expected<std::unique_ptr<sandbox::RunVerifier>> verifier = sandbox::RunVerifier::load(options.plugin);
    if (!verifier) {
        std::fprintf(stderr, "freeplay: %s\n", verifier.error().message.c_str());
        return 1;
    }
    const host::Expected<sandbox::VerifiedRun> run = sandbox::verifyRunCode(**verifier, *code);
    if (!run) {
        printLine(fmt::format("Not verified: {}", run.error().message));
        return 1;
    }
    printLine(fmt::format("Verified: {}, {} s at difficulty {} (the plugin ended it on tick {}, as claimed)",
                          roundWords(*run), tickSecondsText(run->ticks), run->difficulty, run->ticks));
    return 0;
}

}  // namespace freeplay
