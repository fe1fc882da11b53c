// What a round needs planned as it begins, made off the frame: the par estimate of a round that
// is not a pack round, and the autopilot's plan. Both are asked for on the first frame that draws
// the round's arrow and taken up a fixed number of ticks later; the planning runs on a worker
// thread meanwhile (or, in a build without threads, at the take-up tick), so the frame that
// starts a round does no planning itself.
#pragma once

#include "autopilot.h"
#include "par.h"

#include "background_job.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace sandbox {

// When the plans asked for are taken up.
enum class PlanTiming {
    // At the take-up tick, waited for there if not ready: every run of a script prints the same
    // lines, whatever the machine's load. For headless runs.
    AtTakeUpTick,
    // Never waited for, for a window whose frames must not stall: an autopilot plan not ready at
    // the take-up tick is dropped (feedback steering finishes the round), an estimate is taken
    // on the first tick it is ready.
    WhenReady
};

// Ticks from the frame that asks for the plans to the tick whose input is the plan's first; the
// autopilot steers by feedback on the ticks between.
inline constexpr int planTakeUpTicks = 6;

// What the plans are made from: the round's start, its arrow, and the car as they are asked for.
struct PlanQuestion {
    Rotator roundStart;
    ArrowView arrow;
    TurnStart car;
    bool wantsEstimate = false;  // the round has no stored par
    bool wantsPlan = false;      // the autopilot is to play it
};

// The car after `ticks` ticks of the autopilot's feedback steering toward `arrow`, stepped the
// way the sandbox steps it.
TurnStart afterFeedback(TurnStart car, const ArrowView& arrow, int ticks);

// Exactly the same car, to the bit.
bool sameCar(const TurnStart& a, const TurnStart& b);

// The plans of the round being played. Lives on the sandbox's thread; only the planning itself
// runs elsewhere.
class RoundPlans {
public:
    // WhenReady also moves the planning to a worker below the display's threads (Background).
    void setTiming(PlanTiming timing);
    PlanTiming timing() const { return timing_; }

    // Asks for a round's plans; what was asked for before and not taken up is dropped.
    void ask(const PlanQuestion& question);
    // Drops what was asked for and not taken up: call when the car is given a new rotation.
    void drop();

    // What one tick takes up.
    struct TakenUp {
        std::optional<ParInfo> estimate;  // the round's par estimate, if taken up now
        bool estimateTaken = false;
        // The autopilot's plan from the car now, if it is taken up now (inner nothing: feedback
        // steering finishes the round), and the target it turns to.
        std::optional<std::optional<TurnSolution>> plan;
        Quat target;
    };
    // Call once a tick, before the car turns, with the car as it is: what is taken up on it.
    TakenUp tick(const TurnStart& car);
    // The estimate asked for and not yet taken up: call as a round ends, so that its report has
    // it. Waited for at AtTakeUpTick; WhenReady, an estimate not ready yet is dropped instead.
    // Nothing if none is outstanding (or it was dropped).
    std::optional<std::optional<ParInfo>> estimateNow();
    // Whether results are waited for where they are due (headless, or a build without threads).
    bool waits() const;

private:
    // The car and target a plan was made for, bit for bit.
    using PlanKey = std::array<std::uint64_t, 17>;
    static PlanKey keyOf(const TurnStart& car, const Quat& target);

    struct Results {
        std::optional<ParInfo> estimate;
        std::optional<TurnSolution> plan;
    };
    // Waits for the job, if one runs, and keeps the plan it made.
    void collect();

    PlanTiming timing_ = PlanTiming::AtTakeUpTick;
    BackgroundJob job_;
    std::shared_ptr<Results> results_;  // written by the job until collected
    bool collected_ = false;            // results_ may be read
    bool estimateOutstanding_ = false;
    bool planOutstanding_ = false;
    bool planFromCache_ = false;
    bool planMade_ = false;  // the job makes a plan for the cache
    TurnStart plannedCar_;   // the car the plan starts from, as foreseen when asked
    Quat target_;
    PlanKey planKey_{};
    int ticksSinceAsked_ = 0;
    // Plans already made, by car and target: a pack round played again is planned at once.
    std::map<PlanKey, std::optional<TurnSolution>> cache_;
};

}  // namespace sandbox
