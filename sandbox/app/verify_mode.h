// --verify-run CODE|FILE: proves a run code through the plugin (run_verifier.h), headless.
#pragma once

namespace freeplay {

struct Options;

// Prints "Verified: ..." and returns 0 when the plugin ends the code's round on its claimed
// tick; otherwise prints "Not verified: WHY" and returns 1. A file that cannot be read is one
// line on standard error, "freeplay: ...", and 1.
[[nodiscard]] int verifyRun(const Options& options);

}  // namespace freeplay
