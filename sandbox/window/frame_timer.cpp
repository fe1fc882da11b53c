#include "frame_timer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace sandbox {

std::string FrameTimer::summary() const {
    if (samples_.empty()) return "frame ms: median 0.00 p99 0.00 max 0.00";
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    // The nearest-rank percentile: the smallest sample at or above that share of all.
    auto percentile = [&sorted](double share) {
        const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
        return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
    };
    return fmt::format("frame ms: median {:.2f} p99 {:.2f} max {:.2f}", percentile(0.5), percentile(0.99),
                       sorted.back());
}

}  // namespace sandbox
