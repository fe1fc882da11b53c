/*
 * Formats in a stack buffer; "%f" rounds to six decimals before the cut, so 1.9999999 gives
 * "2.00".
 */
#include "seconds_text.h"

#include <cstdio>

std::string secondsText(double seconds) {
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, "%f", seconds);
    // Also catches snprintf's negative error result and "inf".
    if (length <= 4) return std::string();
    const std::size_t kept =
        static_cast<std::size_t>(length) < sizeof buffer ? static_cast<std::size_t>(length) - 4 : sizeof buffer - 1 - 4;
    return std::string(buffer, kept);
}
