#include "window_splits.h"

#include "history_db.h"
#include "history_queries.h"
#include "label_card.h"
#include "playable_round.h"
#include "round_run.h"

#include "console_names.h"
#include "orientation_check.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <utility>

namespace sandbox {

namespace {

int currentDifficulty(host::Console& console) {
    const pluginsdk::ObjectId difficulty = console.find(console_names::difficulty);
    return difficulty ? console.intValue(difficulty) : defaultDifficulty;
}

// The splits of pack row `packRound`'s fastest recorded round that can be played.
std::optional<SplitTicks> bestSplits(HistoryDb& history, int packRound) {
    const host::Expected<std::vector<std::int64_t>> ids = fastestRoundIds(history, packRound, 1);
    if (!ids || ids->empty()) return std::nullopt;
    const PlayableRound read = readPlayableRound(history, ids->front());
    if (!read.round) return std::nullopt;
    return runSplits(recordedRun(*read.round));
}

}  // namespace

WindowSplits::WindowSplits(Sandbox& sandbox, std::filesystem::path history)
    : sandbox_(sandbox), historyPath_(std::move(history)), references_(std::make_shared<References>()) {
    job_.setPriority(WorkerPriority::Background);  // the frame never waits for the references
    sandbox_.addRoundListener(this);
}

WindowSplits::~WindowSplits() { sandbox_.removeRoundListener(this); }

void WindowSplits::update() {
    take();
    if (!begun_) begin();
}

void WindowSplits::begin() {
    // The round is on screen, its pack row marked, from the first frame that draws its arrow.
    if (!sandbox_.currentTarget() || job_.pending()) return;
    begun_ = true;
    packRound_ = sandbox_.markedRow();
    if (packRound_ == 0) return;  // splits are kept for pack rows
    askedFor_ = round_;
    job_.start([references = references_, path = historyPath_, row = packRound_,
                difficulty = currentDifficulty(sandbox_.host().console())] {
        references->par.reset();
        references->best.reset();
        if (const std::optional<ParPlan> par = packParPlan(row - 1, difficulty)) {
            references->par = runSplits(parRun(*par));
        }
        if (path.empty()) return;
        if (!references->history) references->history = HistoryDb::openForReading(path, [](const std::string&) {});
        if (references->history) references->best = bestSplits(*references->history, row);
    });
}

void WindowSplits::take() {
    if (!job_.pending() || (BackgroundJob::threaded && !job_.done())) return;
    job_.finish();
    if (askedFor_ != round_) return;
    par_ = references_->par;
    best_ = references_->best;
}

void WindowSplits::passed(std::size_t index) {
    if (packRound_ == 0) return;
    const int tick = *clock_.ticks()[index];
    std::string line = splitName(index) + ":";
    line += par_ ? " par " + splitDeltaText(tick, (*par_)[index]) : std::string(" par ...");
    if (best_ || historyPath_.empty()) {
        if (best_) line += " / best " + splitDeltaText(tick, (*best_)[index]);
    } else {
        line += " / best ...";
    }
    text_ = std::move(line);
}

void WindowSplits::roundStarted(const Rotator&) {
    clock_ = SplitClock(marginForDifficulty(currentDifficulty(sandbox_.host().console())));
    test_.reset();
    tick_ = 0;
    begun_ = false;
    packRound_ = 0;
    par_.reset();
    best_.reset();
    ++round_;
}

void WindowSplits::ticked(AirInput, Steerer) {
    ++tick_;
    if (!test_) {
        const std::optional<Rotator> target = sandbox_.currentTarget();
        if (!target) return;
        test_.emplace(*target, 0);
        packRound_ = sandbox_.markedRow();
        if (packRound_ == 0) text_.reset();  // the last pack round's split is not this round's
    }
    // The car as the last tick left it: this tick's input turns it after the listeners.
    if (tick_ < 2) return;
    const OrientationErrors angles = test_->angles(sandbox_.host().game().car.rotation);
    if (const std::optional<std::size_t> split = clock_.pass(tick_ - 1, std::max(angles.nose, angles.underside)))
        passed(*split);
}

void WindowSplits::roundEnded(const RoundReport& report, std::optional<Rotator>) {
    // The check accepted the car on the round's last tick: within the margin there, so past every
    // checkpoint left.
    if (const std::optional<std::size_t> split = clock_.pass(report.ticks, -1.0f)) passed(*split);
}

ScreenBox drawSplitLabel(ImDrawList* list, const std::string& text, const LabelSurroundings& around) {
    return drawLabelCard(list, text, IM_COL32(240, 240, 240, 255), around);
}

}  // namespace sandbox
