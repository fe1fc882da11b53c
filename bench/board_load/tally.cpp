/*
 * Merges the clients' tallies into one and reads quantiles from its latencies.
 */
#include "tally.h"

#include <algorithm>
#include <cmath>

namespace board_load {

void Tally::add(const Tally& other) {
    latenciesMs.insert(latenciesMs.end(), other.latenciesMs.begin(), other.latenciesMs.end());
    successes.insert(successes.end(), other.successes.begin(), other.successes.end());
    forgedRefused += other.forgedRefused;
    forgedAccepted.insert(forgedAccepted.end(), other.forgedAccepted.begin(), other.forgedAccepted.end());
    // A kind not yet in the map starts at 0, so counts of 3 and 2 become 5.
    for (const auto& [kind, count] : other.errors) errors[kind] += count;
    for (const auto& [player, count] : other.inDoubt) inDoubt[player] += count;
}

// Of 10 values, 0.5 gives rank 5 and index 4. Taken by value because nth_element reorders them.
double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
    const std::size_t index = std::min(values.size() - 1, rank == 0 ? 0 : rank - 1);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

}  // namespace board_load
