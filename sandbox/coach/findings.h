// Where a round lost time against par: rules on the two runs (round_run.h), each naming what it
// found with its number of ticks. Every rule reads only the recorded inputs and the angles the
// physics gives for them; none guesses at what the player meant.
//
// The rules, each at most one finding:
//   late start  the round's first tick with an input of at least turningInput on any axis came
//               N ticks after par's, N at least lateTicksAtLeast;
//   reversed    the longest run of N ticks on one axis where the round's input and par's pointed
//               opposite ways (both at least turningInput), the runs set side by side from the
//               tick each started turning; at least reversedTicksAtLeast ticks;
//   overshoot   the nose or roof error fell to a low point below half of where it started and then
//               grew on each of the next N ticks, N more than par's longest such rise and at
//               least overshootTicksAtLeast;
//   let go      an axis's input stayed below turningInput for the last N ticks before the car was
//               first within the margin (both angles), after it had been used, where par's gap on
//               that axis was shorter; N at least letGoTicksAtLeast and more than par's.
// "Largest" is the number of ticks a finding names; of two equal ones the earlier rule leads.
#pragma once

#include "round_run.h"

#include <string>
#include <vector>

namespace sandbox {

// An input this strong or stronger turns the car; below it an axis counts as let go.
inline constexpr double turningInput = 0.1;
// The fewest ticks each rule names: a tick of difference is within what the frame's timing gives.
inline constexpr int lateTicksAtLeast = 2;
inline constexpr int reversedTicksAtLeast = 2;
inline constexpr int overshootTicksAtLeast = 2;
inline constexpr int letGoTicksAtLeast = 2;
inline constexpr std::size_t findingsShown = 3;

enum class FindingKind {
    LateStart,
    Reversed,
    Overshoot,
    LetGo
};

struct Finding {
    FindingKind kind;
    int ticks = 0;  // the number it names, and its size
    std::string text;
};

// Up to findingsShown findings, the largest first.
std::vector<Finding> findFindings(const RoundRun& round, const RoundRun& par);

}  // namespace sandbox
