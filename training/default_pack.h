// The built-in pack: ten fixed rounds played in order and over again in the Default Pack mode.
// Entry n of the best times belongs to row n.
#pragma once

#include "training_state.h"

#include <array>

struct PackRound {
    Rotator start;
    Rotator target;
};

inline constexpr std::array<PackRound, packRoundCount> defaultPack = {{
    {{0, -16384, -16384}, {5072, -16384, 0}},
    {{9850, -2798, 29250}, {-7175, -694, 15673}},
    {{-8323, -1127, -11193}, {-6488, -17583, 18034}},
    {{14951, -31386, 21188}, {5879, -13701, 24083}},
    {{-3696, -29980, -3299}, {-9689, -7394, 28096}},
    {{-10202, -16691, 30548}, {3091, -11642, 5481}},
    {{-1338, -3046, -13389}, {-6211, -24238, -23391}},
    {{-1980, 13516, 32344}, {-30, -19410, 18518}},
    {{3064, 23786, -18519}, {13609, -4556, -24527}},
    {{447, -4769, 15907}, {1923, -29545, -25945}},
}};

// Loads the row at nextPackIndex into the start and target rotations, makes it the row being
// played and moves nextPackIndex on, wrapping after the last row. Clears needNewOrientation.
// Call only when a new orientation is due in the Default Pack mode.
void loadPackRound();
