// The text form of the best times, written after a new best and read back at round setup.
#include "best_times_text.h"

#include <gtest/gtest.h>

namespace {

constexpr BestTimes unplayed = {1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080};

TEST(BestTimesText, WrittenTextEndsInACommaAndReadsBackTheSameValues) {
    const BestTimes times = {1, 1080, 700, -5, 2147483647, -2147483647 - 1, 0, 599, 1200, 42};
    const std::string text = bestTimesToText(times);
    EXPECT_EQ(text, "1,1080,700,-5,2147483647,-2147483648,0,599,1200,42,");
    BestTimes read = unplayed;
    readBestTimesText(text, read);
    EXPECT_EQ(read, times);
    EXPECT_EQ(bestTimesToText(unplayed), "1080,1080,1080,1080,1080,1080,1080,1080,1080,1080,");
}

TEST(BestTimesText, ReadingKeepsEntriesThatHaveNoUsablePiece) {
    struct Case {
        const char* text;
        BestTimes expected;
    };
    const Case cases[] = {
        {"900,800", {900, 800, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080}},
        {"", unplayed},
        {",,,", unplayed},
        {"1080,,700", {1080, 700, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080}},
        {"abc,99999999999,-5,,7", {1080, 1080, -5, 7, 1080, 1080, 1080, 1080, 1080, 1080}},
        {" 12x, +3,-", {12, 3, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080}},
        {"2147483648,-2147483649,-2147483648", {1080, 1080, -2147483647 - 1, 1080, 1080, 1080, 1080, 1080, 1080, 1080}},
        {"1,2,3,4,5,6,7,8,9,10,11,12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BestTimes read = unplayed;
        readBestTimesText(c.text, read);
        EXPECT_EQ(read, c.expected);
    }
}

}  // namespace
