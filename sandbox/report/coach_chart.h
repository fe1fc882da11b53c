// A coached round drawn as a chart: above, the pitch, yaw and roll inputs over ticks beside
// par's; below, the nose and roof errors over ticks for both runs, with the margin. Laid out into
// plain lines and labels that the Progress window (Dear ImGui) and the report (cairo) both draw
// as they are. Build the CoachedRound once for a picked round; laying it out is cheap.
#pragma once

#include "coach_report.h"
#include "progress_chart.h"

#include <cstdint>
#include <vector>

namespace sandbox {

// One line of the chart: the round's (solid) or par's (drawn dashed or fainter).
struct CoachSeries {
    std::vector<ChartPoint> points;
    std::uint32_t colour = 0;  // 0xRRGGBB (chart_palette.h)
    bool par = false;
};

struct CoachChartLayout {
    ChartArea inputsPlot;  // inputs from -1 (bottom) to +1 (top)
    ChartArea anglesPlot;  // errors from 0 (bottom) up
    std::vector<CoachSeries> inputs;
    std::vector<CoachSeries> angles;
    float marginY = 0.0f;            // the margin's line in anglesPlot
    float inputsZeroY = 0.0f;        // input 0 in inputsPlot
    std::vector<ChartLabel> labels;  // titles, axis values, the legend's words
};

// Lays the round's chart out in an area (about 7 pixels a character for the labels).
CoachChartLayout layoutCoachChart(const CoachedRound& coached, ChartArea area);

}  // namespace sandbox
