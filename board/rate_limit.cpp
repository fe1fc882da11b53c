#include "rate_limit.h"

#include <algorithm>
#include <iterator>

namespace board {

bool RateLimit::take(const std::string& name) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    auto refill = [this, now](Bucket& bucket) {
        const double hours = std::chrono::duration<double>(now - bucket.filled).count() / 3600.0;
        bucket.turns = std::min(perHour_, bucket.turns + hours * perHour_);
        bucket.filled = now;
    };
    if (buckets_.size() >= mostBuckets) {
        for (auto at = buckets_.begin(); at != buckets_.end();) {
            refill(at->second);
            at = at->second.turns >= perHour_ ? buckets_.erase(at) : std::next(at);
        }
    }
    const auto [at, added] = buckets_.try_emplace(name, Bucket{perHour_, now});
    Bucket& bucket = at->second;
    if (!added) refill(bucket);
    if (bucket.turns < 1.0) return false;
    bucket.turns -= 1.0;
    return true;
}

}  // namespace board
