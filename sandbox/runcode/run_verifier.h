// Proves a run: plays its inputs through the real plugin, headless, and says whether the plugin
// ended the round on the tick the run claims. The plugin is brought to the run's round much as a
// playback brings it (playback_command.h): the pack rows before the run's won on the way, a random
// round's drawn numbers handed back as it sets the round up, as bytes made for this build's
// plugin (random_draws.h; a code with no numbers, its bytes as they are). The plugin is loaded
// once for all the verifier's runs; each run starts the training afresh and wins a round first,
// which leaves the plugin's every-second-frame check where the run needs it whatever the runs
// before left. A round on the way is won in two frames, the car put beside its target (the
// plugin's state after a won round is the same however it was won), so that a run of the pack's
// last row costs twenty frames more than one of its first.
// Nothing of the player's is read or written: the verifier's sandbox has no configuration file
// and records no round.
//
// A quelmara-board server links this library and calls verifyRunCode; freeplay's --verify-run
// prints its result (run_code_lines.h).
#pragma once

#include "run_code.h"
#include "sandbox.h"

#include "failure.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace sandbox {

// A run the plugin ended on its claimed tick.
struct VerifiedRun {
    int mode = 0;
    int packRound = 0;
    int difficulty = 0;
    int ticks = 0;
    double seconds = 0.0;  // the ticks in seconds, as the plugin counts them
    Rotator start{};       // as the plugin set the round up
    Rotator target{};      // as its arrow showed it
};

class RunVerifier {
public:
    // A verifier with the plugin library at `plugin`; fails when it cannot be loaded.
    [[nodiscard]] static host::Expected<std::unique_ptr<RunVerifier>> load(const std::filesystem::path& plugin);
    ~RunVerifier();
    RunVerifier(const RunVerifier&) = delete;
    RunVerifier& operator=(const RunVerifier&) = delete;

    // Plays the run; the verified run, or why not as a phrase: "the plugin ended the round on
    // tick N, not the claimed M", "the round did not end within N ticks (claimed M)", ...
    // Plays at most the run's ticks and replayGraceTicks (round_replay.h) more, after the frames
    // that reach its round (a bounded number).
    [[nodiscard]] host::Expected<VerifiedRun> verify(const RunCode& run);

    // Only load() makes one.
    class Key {
        friend class RunVerifier;
        Key() = default;
    };
    RunVerifier(Key, std::unique_ptr<Sandbox> sandbox, std::filesystem::path plugin);

private:
    class Watch;
    [[nodiscard]] host::Expected<> reachRound(const RunCode& run, const std::vector<std::uint8_t>& setUp);
    [[nodiscard]] bool winRounds(int atLeast, int packRound);

    std::unique_ptr<Sandbox> sandbox_;
    std::filesystem::path plugin_;
    std::string pluginName_;
    std::unique_ptr<Watch> watch_;
};

// Decodes the code's text and verifies its run: what a server that accepts codes calls.
[[nodiscard]] host::Expected<VerifiedRun> verifyRunCode(RunVerifier& verifier, std::string_view code);

}  // namespace sandbox
