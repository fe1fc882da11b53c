// The run of a round: a start, a target and one input set per tick, stepped through the
// sandbox's physics (turnCar) to the tick, with the two angles the plugin's check looks at after
// every tick. The same for a recorded round (its inputs as the history keeps them) and for par
// (its plan), so the two can be set side by side: the coach's findings, the charts and the ghost
// all read runs.
#pragma once

#include "acceptance.h"
#include "air_control.h"
#include "par.h"
#include "round_record.h"
#include "turn_search.h"

#include <pluginsdk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// What a run starts from and is judged by.
struct RunSetup {
    Rotator start{};  // the car at rest, as round setup leaves it
    Rotator target{};
    float marginRadians = 0.0f;
    CheckTicks checks = CheckTicks::Even;  // Odd or Even: the ticks the plugin checks on
};

// One tick of a run, after the car was turned by its input.
struct RunTick {
    AirInput input;
    Rotator rotation{};  // the rotation record the plugin reads
    Quat orientation;    // the car's orientation in the physics
    float noseError = 0.0f;
    float roofError = 0.0f;  // the underside's, which is the roof's
};

struct RoundRun {
    RunSetup setup;
    std::vector<RunTick> ticks;  // ticks[i] is tick i + 1
    // The tick whose check accepted the car, counted from 1; nothing when the inputs ran out first.
    std::optional<int> acceptedTick;

    // The first tick on which the nose error (or the roof error) was below the margin, and on which
    // both were; nothing if never within the run.
    std::optional<int> noseWithinTick() const;
    std::optional<int> roofWithinTick() const;
    std::optional<int> bothWithinTick() const;
};

// Steps one run a tick at a time: what playRun does, for a caller that goes a tick per frame (the
// ghost).
class RunStepper {
public:
    explicit RunStepper(const RunSetup& setup);
    // Turns the car by one tick's input and says where it is; whether the check accepted it is in
    // accepted() after.
    RunTick step(AirInput input);
    int ticks() const { return tick_; }
    bool accepted() const { return accepted_; }

private:
    RunSetup setup_;
    AcceptanceTest test_;
    AirState air_;
    Vector spin_{};
    Rotator rotation_{};
    int tick_ = 0;
    bool accepted_ = false;
};

// Where a round's inputs come from: the input of tick index i (from 0), or nothing when they end.
using RunInputs = std::function<std::optional<AirInput>(int index)>;

// Plays the inputs from the setup's start until the check accepts the car or they end.
RoundRun playRun(const RunSetup& setup, const RunInputs& inputs);
// Plays a plan until the check accepts the car, or `limitTicks` have gone.
RoundRun playPlan(const RunSetup& setup, const TurnPlan& plan, int limitTicks);

// A recorded round as it was played: its start, target and margin, checked on the ticks of the
// parity of its length (the plugin can end a round on every second tick only), and its inputs.
RunSetup recordedSetup(const RoundRecord& round);
// The same for a round from `start` to `target` at that difficulty that ended on tick `ticks`.
RunSetup endedRoundSetup(const Rotator& start, const Rotator& target, int difficulty, int ticks);
RoundRun recordedRun(const RoundRecord& round);

// Par's plan for a round and the setup par was found for: a pack row's plan, or for any other
// round the estimate's run from its start to its target (round_estimate.h: the quick search's
// plan, or the autopilot's run where that is sooner); nothing where there is none. At the default
// difficulty, or at a recorded round's own.
struct ParPlan {
    RunSetup setup;
    TurnPlan plan;
    int ticks = 0;          // the tick par's check accepts
    bool estimate = false;  // the estimate's, for a round not of the pack
    // The run's inputs, one a tick, where it is not the plan's (the autopilot's run): then these.
    std::vector<AirInput> inputs;
    int difficulty = 0;  // the difficulty whose margin it was found for
};
std::optional<ParPlan> parPlanFor(int packRound, const Rotator& start, const Rotator& target);
std::optional<ParPlan> parPlanFor(int packRound, const Rotator& start, const Rotator& target, int difficulty);
// Par's plan for a round not of the pack, from an estimate already made (par.h, at the default
// difficulty): what parPlanFor gives for it, without searching again; nothing if it has no run.
std::optional<ParPlan> estimateParPlan(const Rotator& start, const Rotator& target, const ParInfo& estimate);
// At the round's own difficulty: both runs of the coach are judged by the margin it was played at.
std::optional<ParPlan> parPlanFor(const RoundRecord& round);
// The pack row's (0 to 9) stored plan, or its par at `difficulty` (packParAt).
ParPlan packParPlan(int row);
std::optional<ParPlan> packParPlan(int row, int difficulty);
// Par's run of a plan, to its accepted tick.
RoundRun parRun(const ParPlan& par);

}  // namespace sandbox
