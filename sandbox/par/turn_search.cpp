#include "turn_search.h"

#include "background_job.h"
#include "feedback_steering.h"
#include "own_trigonometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace sandbox {

namespace {

// A round the search cannot finish within this many ticks (3 s; 2 s for a quick search) has no
// plan.
constexpr int searchHorizonTicks = 360;
constexpr int quickHorizonTicks = 240;
// Switch ticks tried first, before the best is refined to the tick.
constexpr int thoroughSwitchStep = 4;
constexpr int quickSwitchStep = 6;
// Rounds of one-axis-at-a-time improvement before the search settles.
constexpr int thoroughSweeps = 12;
constexpr int quickSweeps = 3;
// Plans a quick search plays at most, which keeps it to a few tens of milliseconds.
constexpr int quickPlays = 300;
// The spin a tick can add at most: all three torques at once (damping only takes spin away).
const double fullTorqueRadiansPerSecondSquared =
    std::sqrt(rollTorqueRadiansPerSecondSquared * rollTorqueRadiansPerSecondSquared +
              pitchTorqueRadiansPerSecondSquared * pitchTorqueRadiansPerSecondSquared +
              yawTorqueRadiansPerSecondSquared * yawTorqueRadiansPerSecondSquared);
// Room for the rounding of the rotation record (half a unit on each axis) and of the plugin's
// single-precision test in the lower bound.
constexpr double boundSlackRadians = 1e-3;

bool checkedOn(CheckTicks checks, int tick) {
    switch (checks) {
        case CheckTicks::Odd:
            return tick % 2 == 1;
        case CheckTicks::Even:
            return tick % 2 == 0;
        case CheckTicks::TwoInARow:
            return true;
    }
    return true;
}

// How good a plan is: the accepted tick, and how near the check before it came (so that of two
// plans accepted on the same tick the one that nearly made it earlier leads). Lower is better.
struct Score {
    std::optional<int> ticks;
    double value = std::numeric_limits<double>::infinity();
};

// How far from the target an accepted car can be at most: the nose and the underside cannot both
// lie near the axis of the rest of the turn, so both within the margin means within this angle.
double acceptedReach(float marginRadians) {
    return 2.0 * trig::asin(std::min(1.0, std::numbers::sqrt2 * trig::sin(static_cast<double>(marginRadians) / 2.0)));
}

// The most the car can turn in `ticks` ticks from the spin `speed`: the spin grows by all the
// torque there is each tick up to the cap, and each tick turns by the spin it ends with.
double mostTurn(double speed, int ticks) {
    const double growth = fullTorqueRadiansPerSecondSquared * physicsSecondsPerTick;
    const double cap = maxAngularSpeedRadiansPerSecond;
    if (ticks <= 0) return 0.0;
    if (speed >= cap) return cap * ticks * physicsSecondsPerTick;
    // Ticks that end below the cap, then ticks at it.
    const int growing = std::min(ticks, static_cast<int>(std::floor((cap - speed) / growth)));
    const double below = growing * speed + growth * growing * (growing + 1) / 2.0;
    return (below + (ticks - growing) * cap) * physicsSecondsPerTick;
}

// Plays the inputs that `inputs(tick, car)` gives for each tick (counted from 0) until the check
// accepts the car or `limit` ticks have passed.
template <typename Inputs>
Score playInputs(const TurnProblem& problem, int limit, Inputs inputs) {
    const double reach = acceptedReach(problem.test.margin()) + boundSlackRadians;
    AirState air = problem.start.air;
    Vector spin = problem.start.angularVelocity;
    Rotator rotation = problem.start.rotation;
    const float margin = problem.test.margin();
    float previousError = std::numeric_limits<float>::infinity();  // TwoInARow: the tick before
    float lastMiss = std::numeric_limits<float>::infinity();       // the latest check that failed
    float nearest = std::numeric_limits<float>::infinity();
    for (int tick = 1; tick <= limit; ++tick) {
        air.angularVelocity = toVec3(spin);  // the spin as the game keeps it, which inputs may read
        turnCar(air, spin, rotation, inputs(tick - 1, air));
        // Give up on a plan that can no longer be accepted in time.
        if (problem.target && angleBetween(air.orientation, *problem.target) - reach >
                                  mostTurn(length(air.angularVelocity), limit - tick)) {
            break;
        }
        if (problem.checks != CheckTicks::TwoInARow && !checkedOn(problem.checks, tick)) continue;
        float error = problem.test.error(rotation);
        if (problem.checks == CheckTicks::TwoInARow) {
            const float both = std::max(error, previousError);
            previousError = error;
            error = both;
        }
        if (error < margin) {
            const double miss =
                std::min(0.999, (static_cast<double>(lastMiss) - static_cast<double>(margin)) / std::numbers::pi);
            return {tick, tick + miss};
        }
        lastMiss = error;
        nearest = std::min(nearest, error);
    }
    return {std::nullopt, 100000.0 + static_cast<double>(nearest)};
}

Score play(const TurnProblem& problem, const TurnPlan& plan, int limit) {
    return playInputs(problem, limit, [&plan](int index, const AirState&) { return inputAt(plan, index); });
}

// A run without its empty phases: a phase that changes nothing, or comes no later than the one
// before it, goes.
AxisRun simplest(AxisRun run) {
    if (run.secondSwitch != 0 && (run.third == run.second || run.secondSwitch <= run.switchTick)) {
        run = {run.first, run.second, run.switchTick};
    }
    if (run.switchTick <= 0)
        run = run.secondSwitch ? AxisRun{run.second, run.third, run.secondSwitch} : AxisRun{run.second, run.second, 0};
    if (run.first == run.second)
        run = run.secondSwitch ? AxisRun{run.first, run.third, run.secondSwitch} : AxisRun{run.first, run.first, 0};
    return run;
}

class Search {
public:
    Search(const TurnProblem& problem, SearchEffort effort)
        : problem_(problem),
          step_(effort == SearchEffort::Thorough ? thoroughSwitchStep : quickSwitchStep),
          sweeps_(effort == SearchEffort::Thorough ? thoroughSweeps : quickSweeps),
          polish_(effort == SearchEffort::Thorough),
          horizon_(effort == SearchEffort::Thorough ? searchHorizonTicks : quickHorizonTicks),
          playsLeft_(effort == SearchEffort::Thorough ? std::numeric_limits<int>::max() : quickPlays) {}

    // Improves the plan from these held signs until no single change helps.
    void from(const TurnPlan& seed) {
        plan_ = seed;
        score_ = play(problem_, plan_, limit());
        for (int sweep = 0; sweep < sweeps_; ++sweep) {
            bool better = false;
            for (std::size_t axis = 0; axis < 3; ++axis) better = improveAxis(axis) || better;
            if (polish_ && !better) better = polishPairs();
            if (!better) break;
        }
        if (score_.value < bestScore_.value) {
            bestScore_ = score_;
            best_ = plan_;
        }
    }

    std::optional<TurnSolution> result() const {
        if (!bestScore_.ticks) return std::nullopt;
        return TurnSolution{best_, *bestScore_.ticks};
    }

private:
    int limit() const { return score_.ticks ? *score_.ticks : horizon_; }

    bool tryPlan(const TurnPlan& candidate) {
        // A search whose job is given up tries nothing more: it ends with the best plan so far.
        if (playsLeft_ == 0 || BackgroundJob::givenUp()) return false;
        --playsLeft_;
        const Score s = play(problem_, candidate, limit());
        if (s.value >= score_.value) return false;
        score_ = s;
        plan_ = candidate;
        return true;
    }

    bool tryRun(std::size_t axis, AxisRun run) {
        run = simplest(run);
        if (run == plan_.axes[axis]) return false;
        TurnPlan candidate = plan_;
        candidate.axes[axis] = run;
        return tryPlan(candidate);
    }

    bool improveAxis(std::size_t axis) {
        bool better = false;
        for (int first = -1; first <= 1; ++first) {
            for (int second = -1; second <= 1; ++second) {
                if (first == second) {
                    better = tryRun(axis, {first, second, 0}) || better;
                    continue;
                }
                for (int at = step_; at < limit(); at += step_) better = tryRun(axis, {first, second, at}) || better;
            }
        }
        // To the tick around the best switch.
        const AxisRun coarse = plan_.axes[axis];
        if (coarse.first != coarse.second && coarse.secondSwitch == 0) {
            for (int d = 1 - step_; d < step_; ++d) {
                if (d != 0 && coarse.switchTick + d > 0) {
                    better = tryRun(axis, {coarse.first, coarse.second, coarse.switchTick + d}) || better;
                }
            }
        }
        if (polish_) better = addThirdPhase(axis) || better;
        return better;
    }

    // A second switch after the first, or the two switches of a three-phase axis moved.
    bool addThirdPhase(std::size_t axis) {
        const AxisRun run = plan_.axes[axis];
        if (run.first == run.second) return false;
        bool better = false;
        if (run.secondSwitch == 0) {
            for (int third = -1; third <= 1; ++third) {
                if (third == run.second) continue;
                for (int at = run.switchTick + step_; at < limit(); at += step_) {
                    better = tryRun(axis, {run.first, run.second, run.switchTick, third, at}) || better;
                }
            }
            const AxisRun coarse = plan_.axes[axis];
            if (coarse.secondSwitch == 0) return better;
            for (int d = 1 - step_; d < step_; ++d) {
                AxisRun moved = coarse;
                moved.secondSwitch += d;
                if (d != 0) better = tryRun(axis, moved) || better;
            }
            return better;
        }
        for (int d = -2; d <= 2; ++d) {
            if (d == 0) continue;
            AxisRun earlier = run, later = run;
            earlier.switchTick += d;
            later.secondSwitch += d;
            if (earlier.switchTick > 0) better = tryRun(axis, earlier) || better;
            better = tryRun(axis, later) || better;
        }
        return better;
    }

    // Two switches moved together by a tick or two, where one at a time does not help.
    bool polishPairs() {
        bool better = false;
        for (std::size_t a = 0; a < 3; ++a) {
            for (std::size_t b = a + 1; b < 3; ++b) {
                if (plan_.axes[a].first == plan_.axes[a].second || plan_.axes[b].first == plan_.axes[b].second)
                    continue;
                const TurnPlan base = plan_;
                for (int da = -2; da <= 2; ++da) {
                    for (int db = -2; db <= 2; ++db) {
                        TurnPlan candidate = base;
                        candidate.axes[a].switchTick += da;
                        candidate.axes[b].switchTick += db;
                        if (da == 0 || db == 0 || candidate.axes[a].switchTick < 1 || candidate.axes[b].switchTick < 1)
                            continue;
                        better = tryPlan(candidate) || better;
                    }
                }
            }
        }
        return better;
    }

    const TurnProblem& problem_;
    const int step_;
    const int sweeps_;
    const bool polish_;
    const int horizon_;
    int playsLeft_;
    TurnPlan plan_;
    Score score_;
    TurnPlan best_;
    Score bestScore_;
};

// The turn's direction about each of the car's axes, in the inputs' sense: +1 or -1.
std::array<int, 3> turnSigns(const TurnProblem& problem) {
    // Where the nose and the underside must go, seen from the car at its start.
    const Quat start = problem.start.air.orientation;
    double sum[3] = {};
    // A small spin about each body axis: which sign brings the car nearer?
    for (std::size_t axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            AirState air{start, {}};
            Vector spin = problem.start.angularVelocity;
            Rotator rotation = problem.start.rotation;
            AirInput input;
            (axis == 0 ? input.pitch : axis == 1 ? input.yaw : input.roll) = sign;
            for (int tick = 0; tick < 24; ++tick) turnCar(air, spin, rotation, input);
            sum[axis] += sign * static_cast<double>(problem.test.error(rotation));
        }
    }
    return {sum[0] > 0.0 ? -1 : 1, sum[1] > 0.0 ? -1 : 1, sum[2] > 0.0 ? -1 : 1};
}

// A seed from feedback steering: the controller of autopilot.h, shown the target exactly, played
// from the start; each axis keeps its first input and its first change, an input beyond
// `threshold` either way counting as full and any other as none.
// The arrow that shows the target, as feedback steering reads it.
ArrowView arrowFor(const Quat& target) {
    return ArrowView{{0, 0, 0}, rotate(target, {1, 0, 0}), rotate(target, {1, 0, -1})};
}

TurnPlan steeredSeed(const TurnProblem& problem, const Quat& target, double threshold) {
    const ArrowView arrow = arrowFor(target);
    AirState air = problem.start.air;
    Vector spin = problem.start.angularVelocity;
    Rotator rotation = problem.start.rotation;
    std::array<std::vector<int>, 3> signs;
    for (int tick = 0; tick < searchHorizonTicks / 2; ++tick) {
        air.angularVelocity = toVec3(spin);
        const AirInput input = steer(arrow, air);
        const double values[3] = {input.pitch, input.yaw, input.roll};
        for (std::size_t axis = 0; axis < 3; ++axis)
            signs[axis].push_back(values[axis] > threshold ? 1 : values[axis] < -threshold ? -1 : 0);
        turnCar(air, spin, rotation, input);
        if (problem.test.accepts(rotation)) break;
    }
    TurnPlan plan;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::vector<int>& s = signs[axis];
        AxisRun run{s.front(), s.front(), 0};
        for (std::size_t i = 1; i < s.size(); ++i) {
            if (s[i] != s.front()) {
                run = {s.front(), s[i], static_cast<int>(i)};
                break;
            }
        }
        plan.axes[axis] = run;
    }
    return plan;
}

// The same plan in its one spelling: a switch that never comes, comes at once or changes
// nothing is left out.
TurnPlan canonical(TurnPlan plan, int ticks) {
    for (AxisRun& run : plan.axes) {
        if (run.secondSwitch >= ticks) run = {run.first, run.second, run.switchTick};
        if (run.switchTick >= ticks) run = {run.first, run.first, 0};
        run = simplest(run);
    }
    return plan;
}

}  // namespace

AirInput inputAt(const TurnPlan& plan, int index) {
    double values[3] = {};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const AxisRun& run = plan.axes[axis];
        values[axis] = index < run.switchTick                              ? run.first
                       : run.secondSwitch == 0 || index < run.secondSwitch ? run.second
                                                                           : run.third;
    }
    return AirInput{values[0], values[1], values[2]};
}

TurnStart atRest(const Rotator& rotation) {
    return TurnStart{AirState{fromRotator(rotation), {}}, Vector{0.0f, 0.0f, 0.0f}, rotation};
}

std::optional<int> acceptedTick(const TurnProblem& problem, const TurnPlan& plan, int limit) {
    return play(problem, plan, limit).ticks;
}

std::optional<int> acceptedTick(const TurnProblem& problem, const std::vector<AirInput>& inputs) {
    return playInputs(problem, static_cast<int>(inputs.size()),
                      [&inputs](int index, const AirState&) { return inputs[static_cast<std::size_t>(index)]; })
        .ticks;
}

std::optional<int> steeredAcceptedTick(const TurnProblem& problem, int limit) {
    if (!problem.target) return std::nullopt;
    const ArrowView arrow = arrowFor(*problem.target);
    return playInputs(problem, limit, [&arrow](int, const AirState& air) { return steer(arrow, air); }).ticks;
}

std::optional<TurnSolution> searchFastestTurn(const TurnProblem& problem, SearchEffort effort) {
    Search search(problem, effort);
    const std::array<int, 3> signs = turnSigns(problem);
    auto held = [](int pitch, int yaw, int roll) {
        return TurnPlan{{AxisRun{pitch, pitch, 0}, AxisRun{yaw, yaw, 0}, AxisRun{roll, roll, 0}}};
    };
    // Seeds: what feedback steering does, and each axis held toward the target. Steering leads
    // on almost every round; rounding its inputs at other thresholds gives it more chances.
    if (problem.target) {
        search.from(steeredSeed(problem, *problem.target, 0.5));
        if (effort == SearchEffort::Thorough) {
            search.from(steeredSeed(problem, *problem.target, 0.25));
            search.from(steeredSeed(problem, *problem.target, 0.75));
        }
    }
    if (effort == SearchEffort::Thorough || !problem.target) search.from(held(signs[0], signs[1], signs[2]));
    std::optional<TurnSolution> found = search.result();
    if (found) found->plan = canonical(found->plan, found->ticks);
    return found;
}

int lowerBoundTicks(const Quat& start, const Quat& target, float marginRadians, CheckTicks checks) {
    const double needed = angleBetween(start, target) - acceptedReach(marginRadians) - boundSlackRadians;
    for (int tick = 1;; ++tick) {
        if (mostTurn(0.0, tick) >= needed && checkedOn(checks, tick)) return tick;
    }
}

}  // namespace sandbox
