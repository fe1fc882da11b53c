// The progress charts, one per pack row: time per attempt with the best-so-far line, laid out
// into plain lines and labels that both the Progress window (Dear ImGui) and the headless
// report (cairo) draw as they are.
#pragma once

#include "history_queries.h"
#include "history_stats.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// One pack row's attempts, in the order played.
struct ChartModel {
    int packRound = 0;
    std::vector<float> seconds;    // per attempt
    std::vector<float> bestSoFar;  // per attempt: the best up to and including it
    std::int64_t bestRoundId = 0;  // the first attempt with the row's best time
    float axisMaxSeconds = 1.0f;   // the vertical axis runs from 0 to this
    // The time of the fastest known inputs for this row (its stored par), drawn as a line of its
    // own.
    std::optional<float> parSeconds;
    // The row's best and slowest attempts so far, in ticks, which the next attempt is weighed
    // against.
    int bestTicks = 0;
    int slowestTicks = 0;
};

// The charts of every pack row with attempts, from packTimes() (rows in order).
std::vector<ChartModel> buildCharts(const std::vector<RoundTime>& packTimes);
// A chart for the pack row with no attempts yet; appendAttempt gives it its first.
ChartModel emptyChart(int packRound);
// Adds an attempt at the chart's row, played after every one it holds: the same chart as
// buildCharts makes from all of them, in time independent of how many it holds.
void appendAttempt(ChartModel& chart, const RoundTime& round);

struct ChartPoint {
    float x = 0.0f, y = 0.0f;
};

// Where a chart is drawn, in pixels (y down).
struct ChartArea {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

struct ChartLabel {
    ChartPoint at;  // the text's top left corner
    std::string text;
};

// A chart laid out in an area: the frame of its plot, its lines and its labels.
struct ChartLayout {
    ChartArea plot;                    // inside the area, after room for the labels
    std::vector<ChartPoint> attempts;  // at most two points per pixel column (low and high)
    std::vector<ChartPoint> bestSoFar;
    std::optional<float> parY;
    std::vector<ChartLabel> labels;  // title, axis values
    std::vector<float> gridY;        // horizontal grid lines
};

// Lays a chart out; about 7 pixels a character are assumed for the labels.
ChartLayout layoutChart(const ChartModel& chart, ChartArea area);

// The summary of a practice session, as both drawings show it: its lines, and whether it is
// falling off (the notice line is then the last one).
struct SessionSummary {
    std::vector<std::string> lines;
    bool fallingOff = false;
};
SessionSummary summarise(const std::vector<PracticeSession>& sessions);

// What the summary says of the current session, for a reader that keeps it up to date round by
// round instead of holding the session's rounds.
struct SessionDigest {
    std::int64_t startMs = 0;
    std::size_t rounds = 0;
    double medianTicks = 0.0;
    int bestTicks = 0;
    bool fallingOff = false;
};
// The summary of a current session (nothing: no rounds recorded yet), as summarise() gives it.
SessionSummary summarise(const std::optional<SessionDigest>& current);

}  // namespace sandbox
