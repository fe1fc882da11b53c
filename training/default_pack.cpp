/*
 * Copies the next pack row into the shared training state and advances the index, so successive
 * calls cycle through the pack.
 */
#include "default_pack.h"

#include "assertion.h"

void loadPackRound() {
    const std::int32_t row = trainingState.nextPackIndex;
    checkInvariant(row >= 0 && row < static_cast<std::int32_t>(defaultPack.size()),
                   "the next pack row lies outside the pack");
    trainingState.startRotation = defaultPack[static_cast<std::size_t>(row)].start;
    trainingState.targetRotation = defaultPack[static_cast<std::size_t>(row)].target;
    trainingState.needNewOrientation = false;
    trainingState.packIndex = row;
    // With ten rows, row 8 leads to 9 and row 9 back to 0.
    trainingState.nextPackIndex = row + 1 >= static_cast<std::int32_t>(defaultPack.size()) ? 0 : row + 1;
}
