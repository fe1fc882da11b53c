// The one line a verified run code is said in, and the one a refused code is: what
// `freeplay --verify-run` prints and the window's `sandbox_ghost run` says.
#pragma once

#include "run_verifier.h"

#include "failure.h"

#include <string>

namespace sandbox {

// "pack round 3", "a random round of training mode 2": the round a verified run is of.
std::string verifiedRoundWords(const VerifiedRun& run);
// "Verified: pack round 3, 0.43 s at difficulty 1 (the plugin ended it on tick 52, as claimed)".
std::string verifiedLine(const VerifiedRun& run);
// "Not verified: WHY".
std::string notVerifiedLine(const host::Failure& why);

}  // namespace sandbox
