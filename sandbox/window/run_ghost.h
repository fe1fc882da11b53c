// A shared run raced as the ghost (`sandbox_ghost run CODE|FILE`): the code proved through the
// plugin first, as `freeplay --verify-run` proves it (run_verifier.h), and, once it is, the run
// the ghost plays and the round it plays on.
//
// The plugin is one object per loaded library, so the verifier's plugin is a copy of the window's
// library file, loaded beside it, and the player's plugin is never touched. It is loaded at the
// first code and kept for the next ones. Loading it and playing the run take some tens of
// milliseconds, so that is done off the frame, on a worker (BackgroundJob): the verifier's
// sandbox is the worker's alone, and the random source the plugins draw from is tapped per thread
// (entropy_tap.h). Where the sandbox waits for its commands' work (builds without threads), it
// is done at once.
#pragma once

#include "round_run.h"
#include "run_verifier.h"
#include "sandbox.h"

#include "background_job.h"
#include "failure.h"

#include <filesystem>
#include <memory>
#include <optional>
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

    // The outcome of a verification: the run `codeOrFile` stands for (a code, or a file that holds
    // one), verified; or the one line that says why not: "Not verified: WHY" as --verify-run
    // prints it, or why the file or the plugin cannot be read.
    using Outcome = host::Expected<RaceableRun>;

    // Begins verifying; a verification still under way is given up. The outcome at once where it
    // is found without the plugin (the code cannot be read) or where the sandbox waits for its
    // commands' work; else nothing, and take() has it once the worker is done.
    [[nodiscard]] std::optional<Outcome> start(const std::string& codeOrFile);
    // A verification is under way.
    bool pending() const { return job_.pending(); }
    // The outcome of the verification under way once it is done, or at once with `wait`;
    // nothing while it goes on or when none is under way. Called on the sandbox's thread.
    [[nodiscard]] std::optional<Outcome> take(bool wait);

private:
    // What the worker keeps from one verification to the next: the verifier and its plugin.
    struct Verifiers {
        std::unique_ptr<RunVerifier> verifier;
    };

    // The loaded plugin's library file, which the verifier loads a copy of.
    [[nodiscard]] host::Expected<std::filesystem::path> pluginPath();

    Sandbox& sandbox_;
    std::shared_ptr<Verifiers> verifiers_;
    std::shared_ptr<std::optional<Outcome>> outcome_;  // the pending job's
    BackgroundJob job_;                                // last: it goes first, waiting for its job
};

}  // namespace sandbox
