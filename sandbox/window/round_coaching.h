// The coaching of one recorded round for the Progress window: the round picked (the newest one
// unless the player picks another from the list) is read and played against par's run off the
// frame, on a connection of its own, its run code made there too (for "Copy code"), and its chart
// is laid out once for the width it is drawn at.
// A frame never waits for it.
#pragma once

#include "background_job.h"
#include "coach_chart.h"
#include "coach_report.h"
#include "coach_work.h"
#include "history_db.h"

#include "failure.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

class RoundCoaching {
public:
    // Coaches rounds of the history at that path.
    explicit RoundCoaching(std::filesystem::path history);
    RoundCoaching(const RoundCoaching&) = delete;
    RoundCoaching& operator=(const RoundCoaching&) = delete;

    // Coaches round `id` next; what is shown stays until it is ready. Cheap; call it when a round
    // is picked, not every frame.
    void pick(std::int64_t id);
    // The round asked for last (0: none yet).
    std::int64_t picked() const { return wanted_; }
    // The round shown (0: none yet).
    std::int64_t shown() const { return shown_; }
    // Once a frame: takes a finished coaching up and starts the next one asked for. Never waits.
    void update();
    // For tests: waits until the round picked is coached. A frame must not call it.
    void waitUntilReady();

    // The round shown: its coaching once ready (nothing before that, or when it cannot be), the
    // lines `--coach` prints for it, or why it cannot be coached.
    const CoachedRound* coached() const { return coached_ ? &*coached_ : nullptr; }
    const std::vector<std::string>& lines() const { return lines_; }
    const std::string& problem() const { return problem_; }
    // The shown round's run code, as `sandbox_share_run` prints it (run_sharing.h); nothing
    // before it is read, or for a round that cannot be shared.
    const std::optional<std::string>& runCode() const { return runCode_; }
    // Whether a round is being coached now.
    bool busy() const { return job_.pending(); }

    // The shown round's chart laid out at the origin in that size; laid out again only for another
    // round or size.
    const CoachChartLayout& layout(float width, float height);

private:
    // What the worker reads beside the coaching: the round's code.
    struct SharedCode {
        host::Expected<std::string> text = host::failure("");
    };

    void take();

    const std::filesystem::path path_;
    BackgroundJob job_;
    std::shared_ptr<CoachWork> work_;  // what the worker hands back
    std::shared_ptr<SharedCode> code_;
    std::int64_t wanted_ = 0;
    std::int64_t shown_ = 0;
    std::optional<CoachedRound> coached_;
    std::vector<std::string> lines_;
    std::string problem_;
    std::optional<std::string> runCode_;
    CoachChartLayout layout_;
    float laidOutWidth_ = 0.0f, laidOutHeight_ = 0.0f;
    bool laidOut_ = false;
};

}  // namespace sandbox
