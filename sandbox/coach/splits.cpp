#include "splits.h"

#include "assertion.h"
#include "seconds_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <numbers>

namespace sandbox {

float splitRadians(std::size_t index, float marginRadians) {
    checkInvariant(index < splitCount, "splitRadians: a split from 0 to 3");
    if (index == splitDegrees.size()) return marginRadians;
    return static_cast<float>(splitDegrees[index] * std::numbers::pi / 180.0);
}

bool splitUsed(std::size_t index, float marginRadians) {
    return index == splitDegrees.size() || splitRadians(index, marginRadians) > marginRadians;
}

std::string splitName(std::size_t index) {
    checkInvariant(index < splitCount, "splitName: a split from 0 to 3");
    if (index == splitDegrees.size()) return "margin";
    return fmt::format("{}\u00b0", splitDegrees[index]);
}

SplitTicks runSplits(const RoundRun& run) {
    SplitClock clock(run.setup.marginRadians);
    for (std::size_t i = 0; i < run.ticks.size(); ++i) {
        clock.pass(static_cast<int>(i) + 1, std::max(run.ticks[i].noseError, run.ticks[i].roofError));
    }
    return clock.ticks();
}

std::string splitDeltaText(int ticks, const std::optional<int>& other) {
    if (!other) return "-";
    const int difference = ticks - *other;
    return fmt::format("{}{} s", difference < 0 ? "-" : "+", tickSecondsText(std::abs(difference)));
}

SplitClock::SplitClock(float marginRadians) {
    for (std::size_t i = 0; i < splitCount; ++i) {
        below_[i] = splitRadians(i, marginRadians);
        used_[i] = splitUsed(i, marginRadians);
    }
    while (next_ < splitCount && !used_[next_]) ++next_;
}

std::optional<std::size_t> SplitClock::pass(int tick, float error) {
    std::optional<std::size_t> passed;
    // The checkpoints used are ever narrower: one error may pass several.
    while (next_ < splitCount && error < below_[next_]) {
        ticks_[next_] = tick;
        passed = next_++;
        while (next_ < splitCount && !used_[next_]) ++next_;
    }
    return passed;
}

}  // namespace sandbox
