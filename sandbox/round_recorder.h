// Records every round the sandbox plays into the history, as it ends.
#pragma once

#include "history_db.h"
#include "sandbox.h"

namespace sandbox {

class RoundRecorder : public RoundListener {
public:
    // Listens to the sandbox until it goes; the history must outlive it.
    RoundRecorder(Sandbox& sandbox, HistoryDb& history);
    ~RoundRecorder() override;
    RoundRecorder(const RoundRecorder&) = delete;
    RoundRecorder& operator=(const RoundRecorder&) = delete;

    // While paused (a playback), rounds are not recorded; the round in progress when pausing
    // ends is dropped as well.
    void setPaused(bool paused);
    std::int64_t lastRecordedId() const { return lastId_; }

    void roundStarted(const Rotator& start) override;
    void ticked(AirInput input, Steerer by) override;
    void roundEnded(const RoundReport& report, std::optional<Rotator> target) override;

private:
    Sandbox& sandbox_;
    HistoryDb& history_;
    RoundRecord round_;
    bool inRound_ = false;
    bool paused_ = false;
    std::int64_t lastId_ = 0;
};

}  // namespace sandbox
