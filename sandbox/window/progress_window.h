// The Progress window (Dear ImGui): the current practice session's summary, a notice when its
// last rounds fall off, and a chart per pack row with a "Watch best run" button that plays the
// row's best round back. What it shows is read in the background (progress_model.h); a frame
// never waits for the history.
#pragma once

#include "progress_chart.h"
#include "progress_model.h"
#include "replay_command.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>

namespace sandbox {

class ProgressWindow {
public:
    // Reads the history at that path on a connection of its own, from now on in the background.
    // The playback must outlive the window; it may be null (no buttons then).
    ProgressWindow(Sandbox& sandbox, const std::filesystem::path& history, ReplayCommand* playback);

    // Draws the window inside the current Dear ImGui frame, with what has been read so far.
    void draw();

    // For tests and benchmarks: blocks until what the next draw() shows has caught up with every
    // round stored before the call. A frame must not call it.
    void waitForHistory() { model_.waitUntilCurrent(); }

private:
    // A chart laid out at the origin for a size and a number of attempts; moved to where it is
    // drawn, and laid out again only when one of them changes.
    struct CachedLayout {
        float width = 0.0f, height = 0.0f;
        std::size_t attempts = 0;
        ChartLayout layout;
    };

    void drawChart(const ChartModel& chart, float width);

    Sandbox& sandbox_;
    ReplayCommand* playback_;
    std::int64_t seenGapMs_;
    ProgressModel model_;
    std::map<int, CachedLayout> layouts_;  // by pack row
};

}  // namespace sandbox
