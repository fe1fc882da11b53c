// Medal times from each pack row's stored par: author at par's tick, the others at their share of
// par rounded down to a tick, each time earning its medal and the tick after it the next one down.
#include "medals.h"
#include "par.h"

#include "console_names.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace {

using sandbox::Medal;

TEST(Medals, EachRowsTimesAreItsShareOfParAndEarnTheirMedalToTheTick) {
    struct Threshold {
        Medal medal;
        int percent;
        int sandbox::MedalTicks::*ticks;
        Medal slower;  // what the tick after it earns
    };
    const Threshold thresholds[] = {
        {Medal::Author, 100, &sandbox::MedalTicks::author, Medal::Gold},
        {Medal::Gold, sandbox::goldPercentOfPar, &sandbox::MedalTicks::gold, Medal::Silver},
        {Medal::Silver, sandbox::silverPercentOfPar, &sandbox::MedalTicks::silver, Medal::Bronze},
        {Medal::Bronze, sandbox::bronzePercentOfPar, &sandbox::MedalTicks::bronze, Medal::None},
    };
    for (int row = 1; row <= static_cast<int>(sandbox::packPars().size()); ++row) {
        const int par = sandbox::packPars()[static_cast<std::size_t>(row - 1)].ticks;
        const sandbox::MedalTicks times = sandbox::packMedalTicks(row);
        for (const Threshold& threshold : thresholds) {
            SCOPED_TRACE(fmt::format("pack round {}, {}", row, sandbox::medalName(threshold.medal)));
            const int ticks = times.*threshold.ticks;
            // The last whole tick within the share of par.
            EXPECT_LE(ticks * 100, par * threshold.percent);
            EXPECT_GT((ticks + 1) * 100, par * threshold.percent);
            EXPECT_EQ(sandbox::medalFor(ticks, times), threshold.medal);
            EXPECT_EQ(sandbox::medalFor(ticks + 1, times), threshold.slower);
        }
    }
}

TEST(Medals, OnlyAPackRoundAtParsDifficultyEarnsOne) {
    const int par = sandbox::packPars()[0].ticks;
    EXPECT_EQ(sandbox::packMedal(1, par, defaultDifficulty), Medal::Author);
    EXPECT_EQ(sandbox::packMedal(1, par, defaultDifficulty + 1), std::nullopt);
    EXPECT_EQ(sandbox::packMedal(0, par, defaultDifficulty), std::nullopt);
}

TEST(Medals, TheProgressTextNamesTheMedalAndTheNextOnesTime) {
    const sandbox::MedalTicks times = sandbox::packMedalTicks(2);
    const std::string gold = sandbox::medalProgressText(2, times.gold);
    EXPECT_EQ(gold.rfind("Medal: gold (author at ", 0), 0u) << gold;
    EXPECT_EQ(sandbox::medalProgressText(2, times.author), "Medal: author");
    const std::string none = sandbox::medalProgressText(2, std::nullopt);
    EXPECT_EQ(none.rfind("Medal: none yet (bronze at ", 0), 0u) << none;
}

}  // namespace
