#include "coach_chart.h"

#include "chart_palette.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace sandbox {

namespace {

constexpr float labelHeight = 16.0f;
constexpr float axisLabelWidth = 44.0f;
constexpr float gapBetweenPlots = 22.0f;
// Errors above this are drawn at the top edge: a round that starts upside down keeps the margin
// readable.
constexpr float highestAngleRadians = 3.2f;

double axisValue(const AirInput& input, int axis) {
    return axis == 0 ? input.pitch : axis == 1 ? input.yaw : input.roll;
}

float xOf(const ChartArea& plot, std::size_t index, std::size_t ticks) {
    const float span = ticks > 1 ? static_cast<float>(ticks - 1) : 1.0f;
    return plot.x + plot.width * static_cast<float>(index) / span;
}

}  // namespace

CoachChartLayout layoutCoachChart(const CoachedRound& coached, ChartArea area) {
    CoachChartLayout layout;
    const float plotHeight = std::max(10.0f, (area.height - 2.0f * labelHeight - gapBetweenPlots) / 2.0f);
    layout.inputsPlot = {area.x + axisLabelWidth, area.y + labelHeight, area.width - axisLabelWidth, plotHeight};
    layout.anglesPlot = {layout.inputsPlot.x, layout.inputsPlot.y + plotHeight + gapBetweenPlots + labelHeight,
                         layout.inputsPlot.width, plotHeight};
    const std::size_t ticks = std::max({coached.round.ticks.size(), coached.parRun.ticks.size(), std::size_t{2}});

    float topAngle = coached.round.setup.marginRadians * 2.0f;
    for (const RoundRun* run : {&coached.round, &coached.parRun}) {
        for (const RunTick& tick : run->ticks) {
            for (float angle : {tick.noseError, tick.roofError}) {
                if (std::isfinite(angle)) topAngle = std::max(topAngle, std::min(angle, highestAngleRadians));
            }
        }
    }
    const ChartArea& in = layout.inputsPlot;
    const ChartArea& at = layout.anglesPlot;
    auto inputY = [&in](double value) {
        return in.y + in.height * (1.0f - static_cast<float>(std::clamp(value, -1.0, 1.0) + 1.0) / 2.0f);
    };
    auto angleY = [&at, topAngle](float angle) {
        const float shown = std::isfinite(angle) ? std::min(angle, topAngle) : topAngle;
        return at.y + at.height * (1.0f - shown / topAngle);
    };
    layout.inputsZeroY = inputY(0.0);
    layout.marginY = angleY(coached.round.setup.marginRadians);

    constexpr std::uint32_t axisColours[3] = {coachPitchColour, coachYawColour, coachRollColour};
    for (const RoundRun* run : {&coached.round, &coached.parRun}) {
        const bool par = run == &coached.parRun;
        for (int axis = 0; axis < 3; ++axis) {
            CoachSeries series{{}, axisColours[axis], par};
            for (std::size_t i = 0; i < run->ticks.size(); ++i) {
                series.points.push_back({xOf(in, i, ticks), inputY(axisValue(run->ticks[i].input, axis))});
            }
            layout.inputs.push_back(std::move(series));
        }
        for (const auto& [angle, colour] :
             {std::pair{&RunTick::noseError, coachNoseColour}, std::pair{&RunTick::roofError, coachRoofColour}}) {
            CoachSeries series{{}, colour, par};
            for (std::size_t i = 0; i < run->ticks.size(); ++i) {
                series.points.push_back({xOf(at, i, ticks), angleY(run->ticks[i].*angle)});
            }
            layout.angles.push_back(std::move(series));
        }
    }

    const float labelX = area.x;
    layout.labels.push_back({{in.x, area.y}, "inputs: pitch, yaw, roll (par dashed)"});
    layout.labels.push_back({{labelX, in.y - 2.0f}, "+1"});
    layout.labels.push_back({{labelX, in.y + in.height - 14.0f}, "-1"});
    layout.labels.push_back({{at.x, at.y - labelHeight}, "nose and roof error, rad, with the margin (par dashed)"});
    layout.labels.push_back({{labelX, at.y - 2.0f}, fmt::format("{:.2f}", static_cast<double>(topAngle))});
    layout.labels.push_back({{labelX, layout.marginY - 7.0f},
                             fmt::format("{:.2f}", static_cast<double>(coached.round.setup.marginRadians))});
    layout.labels.push_back({{at.x + at.width - 7.0f * 9.0f, at.y + at.height + 2.0f}, fmt::format("{} ticks", ticks)});
    return layout;
}

}  // namespace sandbox
