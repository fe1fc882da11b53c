// Fuzzes the plugin's best-times reader directly, at full speed: every text leaves ten times,
// and the text the plugin writes back reads as the same times.
#include "best_times_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BestTimes times = {1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080};
    readBestTimesText(std::string(reinterpret_cast<const char*>(data), size), times);
    BestTimes again = {1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080};
    readBestTimesText(bestTimesToText(times), again);
    if (again != times) std::abort();
    return 0;
}
