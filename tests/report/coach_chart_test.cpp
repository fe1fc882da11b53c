// The coaching chart's layout on runs made by hand: the two plots in the area, each input and
// error a line of its own for the round and for par, inputs on -1 to +1, errors on an axis from 0
// to twice the margin or the largest error (no higher than 3.2 rad), errors that are no number at
// its top, and the ticks across from the longer run.
#include "coach_chart.h"
#include "chart_palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using sandbox::ChartArea;
using sandbox::ChartPoint;
using sandbox::CoachChartLayout;
using sandbox::CoachSeries;

constexpr float pixel = 1e-3f;
constexpr float noNumber = std::numeric_limits<float>::quiet_NaN();
// 32 pixels for the titles and 22 between the plots leave two plots 100 pixels high, both 200
// wide after 44 for the axis's labels: inputs at (44, 16), errors at (44, 154).
constexpr ChartArea area{0, 0, 244, 254};

struct Tick {
    sandbox::AirInput input;
    float nose = 0.0f, roof = 0.0f;
};

sandbox::RoundRun run(float marginRadians, const std::vector<Tick>& ticks) {
    sandbox::RoundRun made;
    made.setup.marginRadians = marginRadians;
    for (const Tick& tick : ticks) {
        sandbox::RunTick step;
        step.input = tick.input;
        step.noseError = tick.nose;
        step.roofError = tick.roof;
        made.ticks.push_back(step);
    }
    return made;
}

sandbox::CoachedRound coached(sandbox::RoundRun round, sandbox::RoundRun par) {
    sandbox::CoachedRound made;
    made.round = std::move(round);
    made.parRun = std::move(par);
    return made;
}

// Errors only, no input.
std::vector<Tick> errors(const std::vector<float>& nose, const std::vector<float>& roof) {
    std::vector<Tick> ticks;
    for (std::size_t i = 0; i < nose.size(); ++i) ticks.push_back(Tick{{}, nose[i], roof[i]});
    return ticks;
}

void expectSeries(const CoachSeries& series, const std::vector<ChartPoint>& points, std::uint32_t colour, bool par,
                  const std::string& what) {
    EXPECT_EQ(series.colour, colour) << what;
    EXPECT_EQ(series.par, par) << what;
    ASSERT_EQ(series.points.size(), points.size()) << what;
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(series.points[i].x, points[i].x, pixel) << what << ", point " << i;
        EXPECT_NEAR(series.points[i].y, points[i].y, pixel) << what << ", point " << i;
    }
}

TEST(CoachChart, EachRunsInputsAndErrorsAreLinesOfTheirOwn) {
    // The round's three ticks, the last with inputs past full (drawn at full); par's two.
    const sandbox::RoundRun round =
        run(0.25f, {{{1.0, -1.0, 0.0}, 1.0f, 0.8f}, {{0.5, 0.0, -0.5}, 0.5f, 0.3f}, {{0.0, 2.0, -3.0}, 0.2f, 0.1f}});
    const sandbox::RoundRun par = run(0.0f, {{{-1.0, 0.0, 1.0}, 0.9f, 0.6f}, {{0.0, 0.25, 0.0}, 0.1f, 0.05f}});
    const CoachChartLayout layout = sandbox::layoutCoachChart(coached(round, par), area);

    EXPECT_NEAR(layout.inputsPlot.x, 44.0f, pixel);
    EXPECT_NEAR(layout.inputsPlot.y, 16.0f, pixel);
    EXPECT_NEAR(layout.inputsPlot.width, 200.0f, pixel);
    EXPECT_NEAR(layout.inputsPlot.height, 100.0f, pixel);
    EXPECT_NEAR(layout.anglesPlot.x, 44.0f, pixel);
    EXPECT_NEAR(layout.anglesPlot.y, 154.0f, pixel);
    EXPECT_NEAR(layout.anglesPlot.width, 200.0f, pixel);
    EXPECT_NEAR(layout.anglesPlot.height, 100.0f, pixel);

    // Three ticks across 200 pixels; input +1 at y 16, 0 at 66, -1 at 116.
    EXPECT_NEAR(layout.inputsZeroY, 66.0f, pixel);
    ASSERT_EQ(layout.inputs.size(), 6u);
    expectSeries(layout.inputs[0], {{44, 16}, {144, 41}, {244, 66}}, sandbox::coachPitchColour, false, "pitch");
    expectSeries(layout.inputs[1], {{44, 116}, {144, 66}, {244, 16}}, sandbox::coachYawColour, false, "yaw");
    expectSeries(layout.inputs[2], {{44, 66}, {144, 91}, {244, 116}}, sandbox::coachRollColour, false, "roll");
    expectSeries(layout.inputs[3], {{44, 116}, {144, 66}}, sandbox::coachPitchColour, true, "par's pitch");
    expectSeries(layout.inputs[4], {{44, 66}, {144, 53.5f}}, sandbox::coachYawColour, true, "par's yaw");
    expectSeries(layout.inputs[5], {{44, 16}, {144, 66}}, sandbox::coachRollColour, true, "par's roll");

    // The largest error, 1 rad, tops the axis (above twice the margin, 0.5): 1 rad at y 154, 0 at
    // 254, the round's margin of 0.25 at 229.
    EXPECT_NEAR(layout.marginY, 229.0f, pixel);
    ASSERT_EQ(layout.angles.size(), 4u);
    expectSeries(layout.angles[0], {{44, 154}, {144, 204}, {244, 234}}, sandbox::coachNoseColour, false, "nose");
    expectSeries(layout.angles[1], {{44, 174}, {144, 224}, {244, 244}}, sandbox::coachRoofColour, false, "roof");
    expectSeries(layout.angles[2], {{44, 164}, {144, 244}}, sandbox::coachNoseColour, true, "par's nose");
    expectSeries(layout.angles[3], {{44, 194}, {144, 249}}, sandbox::coachRoofColour, true, "par's roof");

    const std::vector<std::string> texts = {"inputs: pitch, yaw, roll (par dashed)",
                                            "+1",
                                            "-1",
                                            "nose and roof error, rad, with the margin (par dashed)",
                                            "1.00",
                                            "0.25",
                                            "3 ticks"};
    const std::vector<ChartPoint> corners = {{44, 0}, {0, 14}, {0, 102}, {44, 138}, {0, 152}, {0, 222}, {181, 256}};
    ASSERT_EQ(layout.labels.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(layout.labels[i].text, texts[i]);
        EXPECT_NEAR(layout.labels[i].at.x, corners[i].x, pixel) << texts[i];
        EXPECT_NEAR(layout.labels[i].at.y, corners[i].y, pixel) << texts[i];
    }
}

TEST(CoachChart, ErrorsAxisRunsToTwiceTheMarginOrTheLargestErrorUpTo3Point2Rad) {
    struct Case {
        const char* what;
        sandbox::RoundRun round;
        sandbox::RoundRun par;
        std::string top;           // the axis's top, as labelled
        float marginY;             // the margin's line: 154 + 100 × (1 − margin / top)
        std::vector<float> noseY;  // the round's nose error
    };
    const Case cases[] = {
        {"errors within twice the margin: the axis runs to twice it",
         run(0.25f, errors({0.4f, 0.1f}, {0.3f, 0.1f})),
         run(0.25f, {}),
         "0.50",
         204,
         {174, 234}},
        {"par's errors count as the round's",
         run(0.25f, errors({0.2f}, {0.2f})),
         run(0.25f, errors({0.1f}, {1.5f})),
         "1.50",
         237.3333f,
         {240.6667f}},
        {"an error past 3.2 rad (a start upside down) keeps the margin readable: drawn on the top",
         run(0.25f, errors({4.0f, 1.6f}, {0.5f, 0.5f})),
         run(0.25f, {}),
         "3.20",
         246.1875f,
         {154, 204}},
        {"an error that is no number is drawn on the top and sets no axis",
         run(0.25f, errors({noNumber, 0.3f}, {0.75f, 0.375f})),
         run(0.25f, errors({0.1f}, {noNumber})),
         "0.75",
         220.6667f,
         {154, 214}},
        {"no ticks at all: twice the margin", run(0.3f, {}), run(0.3f, {}), "0.60", 204, {}},
    };
    for (const Case& c : cases) {
        const CoachChartLayout layout = sandbox::layoutCoachChart(coached(c.round, c.par), area);
        ASSERT_EQ(layout.labels.size(), 7u) << c.what;
        EXPECT_EQ(layout.labels[4].text, c.top) << c.what;
        EXPECT_NEAR(layout.marginY, c.marginY, pixel) << c.what;
        ASSERT_EQ(layout.angles.size(), 4u) << c.what;
        const std::vector<ChartPoint>& nose = layout.angles[0].points;
        ASSERT_EQ(nose.size(), c.noseY.size()) << c.what;
        for (std::size_t i = 0; i < nose.size(); ++i) EXPECT_NEAR(nose[i].y, c.noseY[i], pixel) << c.what;
        for (const CoachSeries& series : layout.angles) {
            for (const ChartPoint& point : series.points) {
                EXPECT_TRUE(point.y >= 154.0f - pixel && point.y <= 254.0f + pixel) << c.what << ": " << point.y;
            }
        }
    }
}

TEST(CoachChart, TheLongerRunSetsTheTicksAcross) {
    struct Case {
        std::size_t roundTicks, parTicks;
        std::string label;
        std::vector<float> roundX;
    };
    const Case cases[] = {
        {2, 5, "5 ticks", {44, 94}},  // 200 pixels over 4 steps
        {5, 2, "5 ticks", {44, 94, 144, 194, 244}},
        {1, 0, "2 ticks", {44}},  // never fewer than two ticks across
        {0, 0, "2 ticks", {}},
    };
    for (const Case& c : cases) {
        const std::vector<float> flat(c.roundTicks, 0.1f), parFlat(c.parTicks, 0.1f);
        const CoachChartLayout layout = sandbox::layoutCoachChart(
            coached(run(0.25f, errors(flat, flat)), run(0.25f, errors(parFlat, parFlat))), area);
        ASSERT_EQ(layout.labels.size(), 7u) << c.label;
        EXPECT_EQ(layout.labels.back().text, c.label);
        for (const std::vector<CoachSeries>* plot : {&layout.inputs, &layout.angles}) {
            const std::vector<ChartPoint>& points = plot->front().points;
            ASSERT_EQ(points.size(), c.roundX.size()) << c.label;
            for (std::size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(points[i].x, c.roundX[i], pixel) << c.label;
        }
    }
}

}  // namespace
