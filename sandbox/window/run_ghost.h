// A shared run raced as the ghost (`sandbox_ghost run CODE|FILE`): the code proved through the
// plugin first, as `freeplay --verify-run` proves it (run_verifier.h), and, once it is, the run
// the ghost plays and the round it plays on.
//
// The plugin is one object per loaded library, so the verifier's plugin is a copy of the window's
// library file, loaded beside it, and the player's plugin is never touched. It is loaded at the
// first code and kept for the next ones.
#pragma once

#include "round_run.h"
#include "run_verifier.h"
#include "sandbox.h"

#include "failure.h"

#include <memory>
#include <string>
#include <vector>

namespace sandbox {

// A verified run and what its ghost plays.
struct RaceableRun {
    VerifiedRun verified;
    RunSetup setup;
    std::vector<AirInput> inputs;
};

// The round being played, as far as a shared run's ghost asks.
struct PlayedRound {
    int mode = 0;
    int packRound = 0;  // 0: a random round
    int difficulty = 0;
    Rotator start{};
    Rotator target{};
};

// Whether the run's ghost plays on that round: the same training mode, difficulty and pack row;
// a random round's run only on its very round (the same start and target).
bool racesOn(const RaceableRun& run, const PlayedRound& round);
// "pack round 3 at difficulty 1": the round a run's ghost plays on.
std::string racedRoundText(const RaceableRun& run);

class RunGhostVerifier {
public:
    // Verifies with a copy of the plugin `sandbox` has loaded.
    explicit RunGhostVerifier(Sandbox& sandbox);
    RunGhostVerifier(const RunGhostVerifier&) = delete;
    RunGhostVerifier& operator=(const RunGhostVerifier&) = delete;

    // The run `codeOrFile` stands for (a code, or a file that holds one), verified; or the one
    // line that says why not: "Not verified: WHY" as --verify-run prints it, or why the file or
    // the plugin cannot be read.
    [[nodiscard]] host::Expected<RaceableRun> verify(const std::string& codeOrFile);

private:
    [[nodiscard]] host::Expected<> load();

    Sandbox& sandbox_;
    std::unique_ptr<RunVerifier> verifier_;
};

}  // namespace sandbox
