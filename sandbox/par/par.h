// Par: the fastest time a round can be done in under the sandbox's air-control model, at the
// default difficulty.
//
// For the pack the par of each row is stored data (par_data.txt, built into the program): the
// plan of inputs, found once by turn_search.h's thorough search, and the tick on which the
// plugin's check accepts it. computeParData rebuilds that text. A random round gets an estimate
// from the quick search when it begins.
#pragma once

#include "turn_search.h"

#include <pluginsdk.h>

#include <optional>
#include <string>
#include <vector>

namespace sandbox {

struct ParInfo {
    int ticks = 0;
    bool estimate = false;               // from the quick search: likely a little longer than the best
    std::optional<int> lowerBoundTicks;  // no inputs can be faster, where known
    // An estimate's plan, where the quick search found one (the ghost of a random round plays it);
    // nothing for a pack row, whose plan is packPars()'.
    std::optional<TurnPlan> plan;
    // Or the inputs of the run that gave the estimate, one a tick from the first (to its accepted
    // tick and some way past it), where that run was not a plan's but the autopilot's own run of the
    // round: then no plan.
    std::vector<AirInput> inputs;
};

// A pack row's stored par: the plan and the tick its round ends on.
struct PackPar {
    TurnPlan plan;
    int ticks = 0;
};

// The stored par of every pack row, in the pack's order.
const std::vector<PackPar>& packPars();
// The stored text they are read from.
const char* storedParData();
// Runs the thorough search on every pack row and writes the text storedParData must equal.
// `progress`, if given, is called after each row with the rows done.
std::string computeParData(void (*progress)(int rowsDone) = nullptr);
// The thorough search on one row (0 to 9): its line of that text. About a second and a half.
std::string computeParLine(int row);

// The round of pack row `row` (0 to 9) as the plugin times it in a run that starts with row 0:
// from the row's start at rest, checked on odd ticks for row 0, on even ticks for the others; at
// the default difficulty, or at `difficulty`'s margin.
TurnProblem packProblem(int row);
TurnProblem packProblem(int row, int difficulty);
// A row's par at a difficulty: the stored one at the default difficulty; at any other, the
// thorough search's for that difficulty's margin, made when first asked for (a second or two) and
// kept for the program's life. A wider margin than the default's also tries the stored plan, so
// its par is never later than the stored one. Nothing where the search finds no plan (a margin
// too narrow to be met within its time).
[[nodiscard]] std::optional<PackPar> packParAt(int row, int difficulty);
// The stored par of a row with its lower bound.
ParInfo packParInfo(int row);
// One line for --par: "pack round 3: par 51 ticks (0.42 s), at least 38 ticks (0.31 s)".
std::string parLine(int row);

// A par estimate for a round from `start` at rest to the orientation `target` at the default
// difficulty, checked on even ticks (as after a won round). Takes a few milliseconds. Where the
// quick search finds no plan, the estimate is the tick feedback steering is accepted on; nothing
// only if that too fails.
[[nodiscard]] std::optional<ParInfo> estimatePar(const Rotator& start, const Quat& target);
// The same at `difficulty`'s margin, with one more candidate: the run of these inputs (one a tick
// from the first; such as the autopilot's own run of the round, round_estimate.h), which is the
// estimate where it is accepted sooner than the search's plan. So the estimate is never later
// than that run. One play more than the search.
[[nodiscard]] std::optional<ParInfo> estimatePar(const Rotator& start, const Quat& target, int difficulty,
                                                 const std::vector<AirInput>& alsoTry);
// The round estimatePar searches: from `start` at rest to `target`, at the default difficulty (or
// `difficulty`), checked on even ticks. Its quick search's plan is the estimate's plan.
TurnProblem estimateProblem(const Rotator& start, const Quat& target);
TurnProblem estimateProblem(const Rotator& start, const Quat& target, int difficulty);

// " par 0.42 s" or " par ~0.42 s" for an estimate, as the round lines end.
std::string parText(const ParInfo& par);

}  // namespace sandbox
