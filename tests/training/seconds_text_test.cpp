// Times as the display writes them; the sandbox's lines use the same functions.
#include "seconds_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace {

TEST(SecondsText, DigitsPastTheSecondDecimalAreCutNotRounded) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0.00"},
        {1.4299, "1.42"},
        {0.999999, "0.99"},
        // "%f" itself rounds at the sixth decimal, before the cut.
        {0.9999996, "1.00"},
        {-0.5, "-0.50"},
        {-0.001, "-0.00"},
        {9.0, "9.00"},
        {1e20, "100000000000000000000.00"},
        // Too short to cut four characters from.
        {INFINITY, ""},
        {NAN, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(secondsText(c.seconds), c.text) << c.seconds;
    // The longest "%f" there is still fits: 309 digits and two decimals.
    const std::string largest = secondsText(DBL_MAX);
    EXPECT_EQ(largest.size(), 309u + 3u);
    EXPECT_EQ(largest.substr(0, 6), "179769");
    EXPECT_EQ(largest.substr(largest.size() - 3), ".00");
}

TEST(SecondsText, TicksAreTakenInSinglePrecisionFirst) {
    struct Case {
        double ticks;
        const char* text;
    };
    const Case cases[] = {
        {35, "0.29"},    // 0.291666...
        {52.5, "0.43"},  // a median between two ticks: 0.4375
        {1080, "9.00"},
        // 16.05 in double precision, 16.0499992 in single.
        {1926, "16.04"},
    };
    for (const Case& c : cases) EXPECT_EQ(tickSecondsText(c.ticks), c.text) << c.ticks;
}

}  // namespace
