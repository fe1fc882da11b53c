// The floor of a training frame: the work the plugin's frame cannot do without, written out
// plainly, and the count of the process's allocations that the frame benchmarks compare.
#pragma once

#include "host.h"

#include <pluginsdk.h>

#include <cstddef>

namespace bench {

// Loads the plugin into `host` and starts its training in `mode` ("0", "1"), as the frame
// benchmarks measure it; false if the library did not load.
[[nodiscard]] bool startTraining(host::Host& host, const char* mode);
// One measured frame: the car turned away from the target, so that no round ends.
void runTrainingFrame(host::Host& host);

// Every allocation of the process so far, the plugin library's included.
std::size_t allocationsSoFar();

// The arithmetic the frame must do: the target's and the car's quaternions, four directions and
// six arrow points, two arc cosines.
float floorArithmetic(const Rotator& target, const Rotator& car);

// The texts of a Mode 0 frame, built the way the display must build them: help line, heading,
// ten rows with row `current` marked. Returns their total length.
std::size_t floorTexts(const int (&best)[10], int current);

// Best times of a pack never played.
inline constexpr int unplayed[10] = {1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080};
// The target and the car the floors are measured on.
inline constexpr Rotator floorTarget = {5072, -16384, 0};
inline constexpr Rotator floorCar = {100, -16000, 200};

}  // namespace bench
