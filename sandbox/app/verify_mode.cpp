#include "verify_mode.h"

#include "options.h"
#include "print_line.h"
#include "run_code_lines.h"
#include "run_sharing.h"
#include "run_verifier.h"

#include <cstdio>

namespace freeplay {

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
        printLine(sandbox::notVerifiedLine(run.error()));
        return 1;
    }
    printLine(sandbox::verifiedLine(*run));
    return 0;
}

}  // namespace freeplay
