// The Progress window (Dear ImGui): the current practice session's summary, a notice when its
// last rounds fall off, and a chart per pack row with a "Watch best run" button that plays the
// row's best round back. What it reads from the history is cached until the history changes.
#pragma once

#include "history_queries.h"
#include "progress_chart.h"
#include "replay_command.h"

#include <cstdint>
#include <vector>

namespace sandbox {

class ProgressWindow {
public:
    // The history and the playback must outlive the window; the playback may be null (no
    // buttons then).
    ProgressWindow(Sandbox& sandbox, HistoryDb& history, ReplayCommand* playback);

    // Draws the window inside the current Dear ImGui frame.
    void draw();

private:
    // One chart laid out at the origin for a size; moved to where it is drawn.
    struct CachedChart {
        ChartModel model;
        float width = 0.0f, height = 0.0f;
        ChartLayout layout;
    };

    void refresh();
    void drawChart(CachedChart& chart, float width);

    Sandbox& sandbox_;
    HistoryDb& history_;
    ReplayCommand* playback_;
    std::int64_t seenChanges_ = -1;
    std::int64_t seenGapMs_ = -1;
    std::vector<CachedChart> charts_;
    SessionSummary summary_;
};

}  // namespace sandbox
