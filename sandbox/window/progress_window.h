// The Progress window (Dear ImGui): the current practice session's summary, a notice when its
// last rounds fall off, and a chart per pack row with its medal (medals.h) and a "Watch best run"
// button that plays the row's best round back, the rows to practise next marked; below them the
// newest rounds, and for the last one (or one picked from that list) a "Copy code" button that puts
// its run code on the clipboard, and its inputs and angles against par's run with the coach's
// findings and splits. What it shows is read in the background (progress_model.h,
// round_coaching.h); a frame never waits for the history.
#pragma once

#include "playback_command.h"
#include "progress_chart.h"
#include "progress_model.h"
#include "round_coaching.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace sandbox {

class ProgressWindow {
public:
    // Reads the history at that path on a connection of its own, from now on in the background.
    // The playback must outlive the window; it may be null (no buttons then).
    ProgressWindow(Sandbox& sandbox, const std::filesystem::path& history, PlaybackCommand* playback);

    // Draws the window inside the current Dear ImGui frame, with what has been read so far.
    void draw();

    // For tests and benchmarks: blocks until what the next draw() shows has caught up with every
    // round stored before the call. A frame must not call it.
    void waitForHistory() { model_.waitUntilCurrent(); }
    // Coaches round `id` under the charts, as picking it from the list does.
    void pickRound(std::int64_t id);
    // Puts the coached round's run code on the clipboard and says so on the console, as the "Copy
    // code" button does; nothing while it has none.
    void copyCode();
    // The coached round's run code, as `sandbox_share_run` prints it; nothing before it is read.
    const std::optional<std::string>& runCode() const { return coaching_.runCode(); }
    // For tests: blocks until the round picked (or the newest) is coached. A frame must not call it.
    void waitForCoaching() { coaching_.waitUntilReady(); }

private:
    // A chart laid out at the origin for a size and a number of attempts; moved to where it is
    // drawn, and laid out again only when one of them changes.
    struct CachedLayout {
        float width = 0.0f, height = 0.0f;
        std::size_t attempts = 0;
        ChartLayout layout;
    };

    void drawChart(const ChartModel& chart, float width);
    void drawPractiseMark(int packRound);
    // The row's medal line (medals.h), made again only when its best changes.
    const std::string& medalText(int packRound);
    void drawCoaching(float width);
    // The width the summary's lines need, so that the window widens to them.
    float summaryWidth() const;

    Sandbox& sandbox_;
    PlaybackCommand* playback_;
    std::int64_t seenGapMs_;
    ProgressModel model_;
    std::map<int, CachedLayout> layouts_;  // by pack row
    struct MedalText {
        std::optional<int> bestTicks;
        std::string text;
    };
    std::map<int, MedalText> medalTexts_;  // by pack row
    RoundCoaching coaching_;
    bool followNewest_ = true;  // coaching the newest round, as rounds come
};

}  // namespace sandbox
