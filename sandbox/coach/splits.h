// Splits: the ticks at which a run's remaining error (the larger of the plugin's two angles, as its
// check works them out) first falls below each checkpoint angle: 90°, 45°, 25° and the round's
// margin. A checkpoint no wider than the margin is left out (the default difficulty's margin is
// 25.2°, so its rounds have three splits: 90°, 45° and the margin). Made from runs (round_run.h) off the frame; a live
// round passes them one by one (SplitClock), comparing one angle a tick.
#pragma once

#include "round_run.h"

#include <pluginsdk.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace sandbox {

// The checkpoints before the margin, in degrees, largest first; the margin is the last.
inline constexpr std::array<int, 3> splitDegrees = {90, 45, 25};
inline constexpr std::size_t splitCount = splitDegrees.size() + 1;

// A split's tick (counted from 1, as a run's ticks), or nothing where the run never got there or
// the checkpoint is left out.
using SplitTicks = std::array<std::optional<int>, splitCount>;

// The checkpoint angle of split `index` in radians (the last is the margin).
float splitRadians(std::size_t index, float marginRadians);
// Whether split `index` is one of a round with this margin: the margin, or a checkpoint wider.
bool splitUsed(std::size_t index, float marginRadians);
// "90°", "45°", "25°", "margin".
std::string splitName(std::size_t index);
// A run's splits.
SplitTicks runSplits(const RoundRun& run);
// "-0.03 s": a split of `ticks` against one of `other` (faster is negative); "-" where the other
// never got there.
std::string splitDeltaText(int ticks, const std::optional<int>& other);

// A round's splits as it is played, one angle a tick: pass the error after each tick.
class SplitClock {
public:
    explicit SplitClock(float marginRadians = 0.0f);
    // The error after tick `tick`: the index of the last split it passes, if any.
    std::optional<std::size_t> pass(int tick, float error);
    const SplitTicks& ticks() const { return ticks_; }

private:
    std::array<float, splitCount> below_{};
    std::array<bool, splitCount> used_{};
    SplitTicks ticks_{};
    std::size_t next_ = 0;
};

}  // namespace sandbox
