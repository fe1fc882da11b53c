// The window's splits, on the real sandbox and plugin: the autopilot plays the pack's first rows
// while the splits watch; the ticks they pass are those the coach finds in the same inputs played
// again, and the text beside the car is the last split against par's run of the row.
#include "window_splits.h"

#include "orientation_check.h"
#include "round_run.h"
#include "sandbox.h"

#include "console_names.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// A round as it ended: its inputs, one a tick, its start, and the splits as they stood then.
struct Ended {
    int packRound = 0;
    int ticks = 0;
    Rotator start{};
    std::vector<sandbox::AirInput> inputs;
    sandbox::SplitTicks live{};
    std::optional<std::string> text;
};

// Listens after the splits, so that each round's end reaches them first.
class RoundsSeen : public sandbox::RoundListener {
public:
    explicit RoundsSeen(const sandbox::WindowSplits& splits) : splits_(splits) {}
    void roundStarted(const Rotator& start) override {
        start_ = start;
        inputs_.clear();
    }
    void ticked(sandbox::AirInput input, sandbox::Steerer) override { inputs_.push_back(input); }
    void roundEnded(const sandbox::RoundReport& report, std::optional<Rotator>) override {
        ended.push_back({report.packRound, report.ticks, start_, inputs_, splits_.ticks(), splits_.text()});
    }
    std::vector<Ended> ended;

private:
    const sandbox::WindowSplits& splits_;
    Rotator start_{};
    std::vector<sandbox::AirInput> inputs_;
};

TEST(WindowSplits, PassTheCoachsTicksOfTheSameInputsAndSayTheLastAgainstPar) {
    sandbox::Sandbox box{std::filesystem::path()};
    ASSERT_TRUE(box.loadPlugin(QUELMARA_PLUGIN_PATH));
    sandbox::WindowSplits splits(box, std::filesystem::path());
    RoundsSeen seen(splits);
    box.addRoundListener(&seen);
    const std::vector<Ended>& ended = seen.ended;
    box.startTraining();
    box.setAutopilot(true);
    std::vector<Rotator> targets;
    for (int frame = 0; frame < 2000 && ended.size() < 3; ++frame) {
        box.runFrame();
        if (const std::optional<Rotator> now = box.currentTarget(); now && targets.size() == ended.size())
            targets.push_back(*now);
        splits.update();
        // The window's frames come at their own pace; here they would outrun the worker that
        // makes par's splits, so each round waits for them once they are asked for.
        for (int wait = 0; splits.makingReferences() && wait < 30000; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            splits.update();
        }
        ASSERT_FALSE(splits.makingReferences()) << "par's splits never came";
    }
    ASSERT_EQ(ended.size(), 3u);
    for (std::size_t i = 0; i < ended.size(); ++i) {
        const Ended& round = ended[i];
        SCOPED_TRACE(fmt::format("pack round {}", round.packRound));
        ASSERT_GT(round.packRound, 0);
        const sandbox::RunSetup setup{round.start, targets[i], marginForDifficulty(defaultDifficulty),
                                      round.ticks % 2 == 1 ? sandbox::CheckTicks::Odd : sandbox::CheckTicks::Even};
        const sandbox::RoundRun replayed = sandbox::playRun(setup, [&round](int index) {
            return index < static_cast<int>(round.inputs.size())
                       ? std::optional(round.inputs[static_cast<std::size_t>(index)])
                       : std::nullopt;
        });
        EXPECT_EQ(replayed.acceptedTick, round.ticks);
        EXPECT_EQ(round.live, sandbox::runSplits(replayed));
        // The round's last split, the margin, against par's run of the row.
        const sandbox::SplitTicks par = sandbox::runSplits(sandbox::parRun(sandbox::packParPlan(round.packRound - 1)));
        ASSERT_TRUE(round.live.back().has_value());
        EXPECT_EQ(round.text, fmt::format("margin: par {}", sandbox::splitDeltaText(*round.live.back(), par.back())));
    }
    box.removeRoundListener(&seen);
}

}  // namespace
