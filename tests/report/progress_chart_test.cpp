// The progress charts' model on small rows made by hand: the axis's round number above the
// slowest attempt and par, the best-so-far line and the row's best attempt, one chart a row, the
// layout's plot, grid, labels and points (one an attempt, or a column's lowest and highest when
// they outnumber the pixels), and the session summary's lines. Times are ticks at 120 a second.
#include "progress_chart.h"
#include "par.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

using sandbox::ChartArea;
using sandbox::ChartLayout;
using sandbox::ChartModel;
using sandbox::ChartPoint;
using sandbox::RoundTime;

// A row with no stored par (the pack has ten rows): its axis answers to its attempts alone.
constexpr int rowWithoutPar = 11;
constexpr float pixel = 1e-3f;

// Attempts at one row, in the order played, with ids from firstId on.
std::vector<RoundTime> attempts(int packRound, const std::vector<int>& ticks, std::int64_t firstId = 1) {
    std::vector<RoundTime> rounds;
    rounds.reserve(ticks.size());
    for (int tick : ticks) rounds.push_back(RoundTime{firstId++, 0, packRound, tick});
    return rounds;
}

ChartModel chartOf(int packRound, const std::vector<int>& ticks) {
    const std::vector<ChartModel> charts = sandbox::buildCharts(attempts(packRound, ticks));
    EXPECT_EQ(charts.size(), 1u);
    return charts.empty() ? ChartModel{} : charts.front();
}

std::vector<std::string> texts(const ChartLayout& layout) {
    std::vector<std::string> out;
    for (const sandbox::ChartLabel& label : layout.labels) out.push_back(label.text);
    return out;
}

void expectPoints(const std::vector<ChartPoint>& points, const std::vector<ChartPoint>& expected, const char* what) {
    ASSERT_EQ(points.size(), expected.size()) << what;
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, pixel) << what << ", point " << i;
        EXPECT_NEAR(points[i].y, expected[i].y, pixel) << what << ", point " << i;
    }
}

TEST(ProgressChart, AxisRunsToTheRoundNumberAtOrAboveTheSlowestAttemptAndPar) {
    // Row 8's par is 82 ticks (0.68 s), row 1's 35 (0.29 s).
    ASSERT_GT(sandbox::packPars()[7].ticks, 60);
    ASSERT_LT(sandbox::packPars()[0].ticks, 60);
    struct Case {
        const char* what;
        int packRound;
        std::vector<int> ticks;
        float axisMaxSeconds;
    };
    const Case cases[] = {
        {"0.50 s is a round number: it stays", rowWithoutPar, {60}, 0.5f},
        {"0.51 s goes to the next, 1 s", rowWithoutPar, {61}, 1.0f},
        {"1 s stays", rowWithoutPar, {120}, 1.0f},
        {"1.01 s goes to 2 s", rowWithoutPar, {121}, 2.0f},
        {"2.5 s goes to 5 s", rowWithoutPar, {300}, 5.0f},
        {"10.8 s goes to 20 s", rowWithoutPar, {1300}, 20.0f},
        {"the slowest attempt counts, not the last", rowWithoutPar, {300, 50}, 5.0f},
        {"one tick, 0.0083 s, goes to 0.01 s", rowWithoutPar, {1}, 0.01f},
        {"the longest an int holds, 17.9 million s, goes to 20 million", rowWithoutPar, {INT_MAX}, 2e7f},
        {"no time above zero keeps the axis at 1 s", rowWithoutPar, {0}, 1.0f},
        {"a time below zero (a row edited by hand) too", rowWithoutPar, {-60}, 1.0f},
        {"par above every attempt: 0.33 s under a 0.68 s par goes to 1 s", 8, {40}, 1.0f},
        {"an attempt above par: 1.08 s over a 0.29 s par goes to 2 s", 1, {130}, 2.0f},
        {"par below the attempts changes nothing: 0.42 s goes to 0.5 s", 1, {50}, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(chartOf(c.packRound, c.ticks).axisMaxSeconds, c.axisMaxSeconds) << c.what;
    }
}

TEST(ProgressChart, BestSoFarFollowsEachNewBestAndTheRowsBestIsItsFirstAttempt) {
    const std::vector<ChartModel> charts = sandbox::buildCharts(attempts(2, {90, 70, 80, 70, 100}, 11));
    ASSERT_EQ(charts.size(), 1u);
    const ChartModel& chart = charts.front();
    const std::vector<float> seconds = {0.75f, 70.0f / 120, 80.0f / 120, 70.0f / 120, 100.0f / 120};
    const std::vector<float> best = {0.75f, 70.0f / 120, 70.0f / 120, 70.0f / 120, 70.0f / 120};
    ASSERT_EQ(chart.seconds.size(), 5u);
    ASSERT_EQ(chart.bestSoFar.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(chart.seconds[i], seconds[i]) << "attempt " << i;
        EXPECT_FLOAT_EQ(chart.bestSoFar[i], best[i]) << "attempt " << i;
    }
    EXPECT_EQ(chart.bestTicks, 70);
    EXPECT_EQ(chart.slowestTicks, 100);
    // 70 ticks twice, ids 12 and 14: the first of them.
    EXPECT_EQ(chart.bestRoundId, 12);
}

TEST(ProgressChart, OneChartPerRowInRowOrderAndParWhereTheRowHasOne) {
    EXPECT_TRUE(sandbox::buildCharts({}).empty());

    std::vector<RoundTime> rounds = attempts(1, {40, 38}, 1);
    for (const std::vector<RoundTime>& more : {attempts(3, {70, 60, 65}, 3), attempts(rowWithoutPar, {200}, 6)}) {
        rounds.insert(rounds.end(), more.begin(), more.end());
    }
    const std::vector<ChartModel> charts = sandbox::buildCharts(rounds);
    ASSERT_EQ(charts.size(), 3u);
    struct Row {
        int packRound;
        std::size_t attempts;
        int bestTicks;
        std::int64_t bestRoundId;
        std::optional<int> parTicks;
    };
    const Row rows[] = {
        {1, 2, 38, 2, sandbox::packPars()[0].ticks},
        {3, 3, 60, 4, sandbox::packPars()[2].ticks},
        {rowWithoutPar, 1, 200, 6, std::nullopt},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const ChartModel& chart = charts[i];
        EXPECT_EQ(chart.packRound, rows[i].packRound);
        EXPECT_EQ(chart.seconds.size(), rows[i].attempts) << "row " << rows[i].packRound;
        EXPECT_EQ(chart.bestTicks, rows[i].bestTicks) << "row " << rows[i].packRound;
        EXPECT_EQ(chart.bestRoundId, rows[i].bestRoundId) << "row " << rows[i].packRound;
        ASSERT_EQ(chart.parSeconds.has_value(), rows[i].parTicks.has_value()) << "row " << rows[i].packRound;
        if (rows[i].parTicks) {
            EXPECT_FLOAT_EQ(*chart.parSeconds, static_cast<float>(*rows[i].parTicks) / 120.0f);
        }
    }
}

TEST(ProgressChart, AnEmptyChartHasParOnlyOnThePacksTenRows) {
    struct Case {
        int packRound;
        std::optional<int> parTicks;
    };
    // par_data.txt: row 1 takes 35 ticks, row 10 78.
    const Case cases[] = {{0, std::nullopt}, {1, 35}, {10, 78}, {rowWithoutPar, std::nullopt}};
    for (const Case& c : cases) {
        const ChartModel chart = sandbox::emptyChart(c.packRound);
        EXPECT_EQ(chart.packRound, c.packRound);
        EXPECT_TRUE(chart.seconds.empty() && chart.bestSoFar.empty()) << "row " << c.packRound;
        EXPECT_FLOAT_EQ(chart.axisMaxSeconds, 1.0f) << "row " << c.packRound;
        ASSERT_EQ(chart.parSeconds.has_value(), c.parTicks.has_value()) << "row " << c.packRound;
        if (c.parTicks) {
            EXPECT_FLOAT_EQ(*chart.parSeconds, static_cast<float>(*c.parTicks) / 120.0f);
        }
    }
}

TEST(ProgressChartLayout, FewAttemptsAreAPointEachAcrossThePlot) {
    ASSERT_EQ(sandbox::packPars()[1].ticks, 50) << "row 2's par, which the par line's height below is worked from";
    // 0.75, 0.58, 0.67, 0.58 and 0.83 s on an axis to 1 s; the plot is 200 by 100 pixels at (54, 38): 44
    // pixels for the axis's labels on the left, 4 on the right, 18 for the title and 16 below.
    const ChartLayout layout = sandbox::layoutChart(chartOf(2, {90, 70, 80, 70, 100}), ChartArea{10, 20, 248, 134});
    EXPECT_NEAR(layout.plot.x, 54.0f, pixel);
    EXPECT_NEAR(layout.plot.y, 38.0f, pixel);
    EXPECT_NEAR(layout.plot.width, 200.0f, pixel);
    EXPECT_NEAR(layout.plot.height, 100.0f, pixel);
    expectPoints(layout.attempts, {{54, 63}, {104, 79.6667f}, {154, 71.3333f}, {204, 79.6667f}, {254, 54.6667f}},
                 "attempts");
    expectPoints(layout.bestSoFar, {{54, 63}, {104, 79.6667f}, {154, 79.6667f}, {204, 79.6667f}, {254, 79.6667f}},
                 "best so far");
    ASSERT_TRUE(layout.parY.has_value());
    EXPECT_NEAR(*layout.parY, 38.0f + 100.0f * (1.0f - 50.0f / 120.0f), pixel);

    const std::vector<float> grid = {138, 113, 88, 63, 38};  // 0, 0.25, 0.5, 0.75 and 1 s
    ASSERT_EQ(layout.gridY.size(), grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) EXPECT_NEAR(layout.gridY[i], grid[i], pixel) << "grid line " << i;

    EXPECT_EQ(texts(layout), (std::vector<std::string>{"Pack round 2: 5 attempts, best 0.58 s", "0.00 s", "0.25 s",
                                                       "0.50 s", "0.75 s", "1.00 s", "1", "5"}));
    // The title at the area's corner, each axis value centred on its grid line, the first and the
    // last attempt's numbers under the plot's corners (7 pixels a digit).
    expectPoints(
        {layout.labels[0].at, layout.labels[1].at, layout.labels[5].at, layout.labels[6].at, layout.labels[7].at},
        {{10, 20}, {10, 131}, {10, 31}, {54, 140}, {247, 140}}, "labels");
}

TEST(ProgressChartLayout, OneAttemptSitsInTheMiddleAndTimesOffTheAxisOnItsEdge) {
    struct Case {
        const char* what;
        std::vector<int> ticks;
        std::vector<ChartPoint> attempts;
        std::vector<ChartPoint> bestSoFar;
        std::string title;
    };
    // The plot is 100 by 100 pixels at (44, 18), its axis to 0.5 s.
    const Case cases[] = {
        {"one attempt, on the axis's top", {60}, {{94, 18}}, {{94, 18}}, "Pack round 11: 1 attempts, best 0.50 s"},
        {"a time below zero (a row edited by hand) on its floor",
         {-60, 60},
         {{44, 118}, {144, 18}},
         {{44, 118}, {144, 118}},
         "Pack round 11: 2 attempts, best -0.50 s"},
    };
    for (const Case& c : cases) {
        const ChartLayout layout = sandbox::layoutChart(chartOf(rowWithoutPar, c.ticks), ChartArea{0, 0, 148, 134});
        expectPoints(layout.attempts, c.attempts, c.what);
        expectPoints(layout.bestSoFar, c.bestSoFar, c.what);
        EXPECT_FALSE(layout.parY.has_value()) << c.what;
        ASSERT_FALSE(layout.labels.empty());
        EXPECT_EQ(layout.labels.front().text, c.title) << c.what;
    }
}

TEST(ProgressChartLayout, AttemptsOutnumberingThePixelsBecomeEachColumnsLowestAndHighest) {
    // A plot 3 pixels wide holds two attempts a column as points; a seventh makes columns of
    // attempts 1-2, 3-4 and 5-7, each drawn at its middle as its highest and lowest time, and the
    // best so far as at its last attempt. The axis runs to 1 s over 100 pixels from y = 18.
    const std::vector<int> ticks = {100, 60, 80, 90, 120, 50, 70};
    const ChartArea area{0, 0, 51, 134};
    struct Case {
        std::size_t count;
        std::vector<ChartPoint> attempts;
        std::vector<ChartPoint> bestSoFar;
    };
    const Case cases[] = {
        {6,
         {{44, 34.6667f}, {44.6f, 68}, {45.2f, 51.3333f}, {45.8f, 43}, {46.4f, 18}, {47, 76.3333f}},
         {{44, 34.6667f}, {44.6f, 68}, {45.2f, 68}, {45.8f, 68}, {46.4f, 68}, {47, 76.3333f}}},
        {7,
         {{44.5f, 34.6667f}, {44.5f, 68}, {45.5f, 43}, {45.5f, 51.3333f}, {46.5f, 18}, {46.5f, 76.3333f}},
         {{44.5f, 68}, {45.5f, 68}, {46.5f, 76.3333f}}},
    };
    for (const Case& c : cases) {
        const std::vector<int> played(ticks.begin(), ticks.begin() + static_cast<std::ptrdiff_t>(c.count));
        const ChartLayout layout = sandbox::layoutChart(chartOf(rowWithoutPar, played), area);
        ASSERT_NEAR(layout.plot.width, 3.0f, pixel);
        const std::string what = std::to_string(c.count) + " attempts";
        expectPoints(layout.attempts, c.attempts, what.c_str());
        expectPoints(layout.bestSoFar, c.bestSoFar, what.c_str());
    }
}

TEST(ProgressChartLayout, AnEmptyChartHasItsGridAndParButNoPoints) {
    ASSERT_EQ(sandbox::packPars()[2].ticks, 44) << "row 3's par, which the par line's height below is worked from";
    const ChartLayout layout = sandbox::layoutChart(sandbox::emptyChart(3), ChartArea{0, 0, 148, 134});
    EXPECT_TRUE(layout.attempts.empty());
    EXPECT_TRUE(layout.bestSoFar.empty());
    EXPECT_EQ(layout.gridY.size(), 5u);
    ASSERT_TRUE(layout.parY.has_value());
    EXPECT_NEAR(*layout.parY, 18.0f + 100.0f * (1.0f - 44.0f / 120.0f), pixel);
    ASSERT_FALSE(layout.labels.empty());
    EXPECT_EQ(layout.labels.front().text, "Pack round 3: 0 attempts, best 0.00 s");
}

TEST(ProgressChartLayout, AnAreaTooSmallForTheLabelsLeavesAPlotOfOnePixel) {
    const ChartLayout layout = sandbox::layoutChart(chartOf(rowWithoutPar, {60, 30}), ChartArea{5, 5, 10, 10});
    EXPECT_NEAR(layout.plot.x, 49.0f, pixel);
    EXPECT_NEAR(layout.plot.y, 23.0f, pixel);
    EXPECT_NEAR(layout.plot.width, 1.0f, pixel);
    EXPECT_NEAR(layout.plot.height, 1.0f, pixel);
    // 0.5 s at the top of the pixel, 0.25 s half way down it.
    expectPoints(layout.attempts, {{49, 23}, {50, 23.5f}}, "attempts");
}

// Session lines name the start in local time: the tests read it in UTC.
class SessionSummary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::setenv("TZ", "UTC", 1), 0);
        ::tzset();
    }
};

constexpr std::int64_t startMs = 1'800'000'000'000;  // 2027-01-15 08:00 UTC
const char* const breakNotice = "Your last 5 rounds were each slower than this session's median: time for a break?";

std::vector<int> repeated(int ticks, int count, std::vector<int> after = {}) {
    std::vector<int> out(static_cast<std::size_t>(count), ticks);
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

TEST_F(SessionSummary, SaysTheLastSessionAndWhetherItIsFallingOff) {
    struct Case {
        const char* what;
        std::vector<sandbox::PracticeSession> sessions;
        std::vector<std::string> lines;
        bool fallingOff;
    };
    const Case cases[] = {
        {"no session", {}, {"No rounds recorded yet."}, false},
        {"one session: median 66 ticks, best 60",
         {{startMs, startMs, {60, 72, 66}}},
         {"Current practice session 2027-01-15 08:00: 3 rounds, median 0.55 s, best 0.50 s"},
         false},
        {"the last of two sessions: median 95 ticks, best 90",
         {{startMs - 86'400'000, startMs - 86'400'000, {30}}, {startMs + 60'000, startMs + 120'000, {90, 100}}},
         {"Current practice session 2027-01-15 08:01: 2 rounds, median 0.79 s, best 0.75 s"},
         false},
        {"its last five above its median of 40 ticks",
         {{startMs, startMs, repeated(40, 6, {80, 80, 80, 80, 80})}},
         {"Current practice session 2027-01-15 08:00: 11 rounds, median 0.33 s, best 0.33 s", breakNotice},
         true},
        {"the last of them back at the median",
         {{startMs, startMs, repeated(40, 6, {80, 80, 80, 80, 40})}},
         {"Current practice session 2027-01-15 08:00: 11 rounds, median 0.33 s, best 0.33 s"},
         false},
    };
    for (const Case& c : cases) {
        const sandbox::SessionSummary summary = sandbox::summarise(c.sessions);
        EXPECT_EQ(summary.lines, c.lines) << c.what;
        EXPECT_EQ(summary.fallingOff, c.fallingOff) << c.what;
    }
}

TEST_F(SessionSummary, SaysACurrentSessionKeptRoundByRound) {
    const sandbox::SessionSummary none = sandbox::summarise(std::optional<sandbox::SessionDigest>{});
    EXPECT_EQ(none.lines, std::vector<std::string>{"No rounds recorded yet."});
    EXPECT_FALSE(none.fallingOff);

    // 61.5 ticks is 0.5125 s and 55 ticks 0.4583 s: the digits past the second are cut.
    const sandbox::SessionSummary current =
        sandbox::summarise(std::optional<sandbox::SessionDigest>{sandbox::SessionDigest{startMs, 12, 61.5, 55, true}});
    EXPECT_EQ(current.lines,
              (std::vector<std::string>{
                  "Current practice session 2027-01-15 08:00: 12 rounds, median 0.51 s, best 0.45 s", breakNotice}));
    EXPECT_TRUE(current.fallingOff);
}

}  // namespace
