// The splits in the window: beside the player's car, the split the round has just passed
// (splits.h) against par's run of the pack row and the player's fastest recorded run of it:
// "45°: par -0.03 s / best +0.08 s".
//
// Par's and the best run's split ticks are made off the frame, on a worker, once the round is on
// screen; a tick of the round only works out the car's one error angle and compares it with the
// next checkpoint, and a split passed looks its two ticks up.
#pragma once

#include "label_placement.h"
#include "splits.h"

#include "acceptance.h"
#include "background_job.h"
#include "sandbox.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct ImDrawList;

namespace sandbox {

class HistoryDb;

class WindowSplits : public RoundListener {
public:
    // Watches the sandbox's rounds until it goes. `history`: where the best runs are read from
    // (empty: none, so splits against par alone).
    WindowSplits(Sandbox& sandbox, std::filesystem::path history);
    ~WindowSplits() override;
    WindowSplits(const WindowSplits&) = delete;
    WindowSplits& operator=(const WindowSplits&) = delete;

    // Once a drawn frame, after its simulation frames: asks for the round's reference splits once
    // it is on screen, and takes them up when ready. Never waits.
    void update();
    // The split last passed, as the window shows it; nothing before a pack round's first split.
    const std::optional<std::string>& text() const { return text_; }
    // The round's own splits so far.
    const SplitTicks& ticks() const { return clock_.ticks(); }
    // Whether par's and the best run's splits are still being made on the worker.
    bool makingReferences() const { return job_.pending(); }

    void roundStarted(const Rotator& start) override;
    void ticked(AirInput input, Steerer by) override;
    void roundEnded(const RoundReport& report, std::optional<Rotator> target) override;

private:
    // What the worker makes: par's and the best run's splits of a row.
    struct References {
        std::unique_ptr<HistoryDb> history;  // the worker's, opened at its first read
        std::optional<SplitTicks> par;
        std::optional<SplitTicks> best;
    };

    void begin();
    void take();
    // Says split `index`, just passed, against the references had so far.
    void passed(std::size_t index);

    Sandbox& sandbox_;
    const std::filesystem::path historyPath_;
    int packRound_ = 0;  // the round's pack row once begun; 0 for a random round
    bool begun_ = false;
    std::optional<AcceptanceTest> test_;
    SplitClock clock_;
    int tick_ = 0;
    std::optional<SplitTicks> par_, best_;
    std::optional<std::string> text_;
    BackgroundJob job_;
    std::shared_ptr<References> references_;
    int round_ = 0;
    int askedFor_ = -1;
};

// Writes the split's text on a card beside the car, inside the current Dear ImGui frame, where
// placeLabel puts it among what the view shows around the car; the card's box on screen.
ScreenBox drawSplitLabel(ImDrawList* list, const std::string& text, const LabelSurroundings& around);

}  // namespace sandbox
