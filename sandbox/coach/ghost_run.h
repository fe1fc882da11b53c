// The ghost: a second car that turns by another run of the round being played, from the same
// start at the same time, a tick per frame. `par` plays the round's par plan (the estimate's plan
// for a round not of the pack); `best` the player's fastest recorded run of that pack row. It
// stops on the tick its run was accepted and stays there. It is a model only: it never touches
// what the plugin sees or records.
#pragma once

#include "history_db.h"
#include "round_run.h"
#include "window_variables.h"

#include <optional>
#include <string_view>
#include <vector>

namespace sandbox {

enum class GhostMode {
    Off,
    Par,
    Best,
    Run  // a shared run's (the window's `sandbox_ghost run CODE|FILE`)
};

// "off", "par", "best", "run": the values of the console variable ghostVariable
// (window_variables.h), the last with a run code or a file after it.
const char* ghostModeName(GhostMode mode);
// The mode a name stands for, of off, par and best; nothing for any other text.
std::optional<GhostMode> parseGhostMode(std::string_view name);
// The next mode in the order off, par, best, off (a key that cycles them); a run's goes off.
GhostMode nextGhostMode(GhostMode mode);

class GhostRun {
public:
    // A run of these inputs from the setup's start; it ends on the tick its check accepts, or when
    // the inputs end.
    GhostRun(const RunSetup& setup, std::vector<AirInput> inputs);

    // One tick on: call once for every simulation frame of the player's round. After the run ended
    // it does nothing. Cheap: one physics tick.
    void step();
    // Where the ghost is now (its start before the first step).
    const Rotator& rotation() const { return rotation_; }
    const Quat& orientation() const { return orientation_; }
    // Ticks stepped so far; once stopped(), the tick it stopped on.
    int tick() const { return stepper_.ticks(); }
    bool stopped() const { return stopped_; }
    // The tick its check accepted it on, once it did.
    std::optional<int> acceptedTick() const;

private:
    RunStepper stepper_;
    std::vector<AirInput> inputs_;
    Rotator rotation_{};
    Quat orientation_;
    bool stopped_ = false;
};

// The ghost of par for a round from `start` to `target` (`packRound` 1 to 10 for the pack, else
// 0); nothing where there is no par plan. A round not of the pack takes the quick search's few
// milliseconds: make it once, when the round begins, not per frame.
std::optional<GhostRun> parGhost(int packRound, const Rotator& start, const Rotator& target);
// The ghost of a par plan already at hand (a pack row's, or an estimate's: estimateParPlan).
GhostRun parGhost(const ParPlan& par);
// The ghost of the player's fastest recorded run of pack row `packRound` (1 to 10); nothing when
// the row has none that can be played (its fastest that cannot are passed over), or the history
// cannot be read.
std::optional<GhostRun> bestGhost(HistoryDb& history, int packRound);

}  // namespace sandbox
