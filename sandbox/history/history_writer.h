// Records every round the sandbox plays into the history, as it ends.
//
// The game thread only hands the finished round over; a thread of the writer's own
// commits it at once, so no frame waits for the disk (or for another process's write). Going
// away, the writer commits whatever is still waiting.
#pragma once

#include "history_db.h"
#include "sandbox.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sandbox {

class HistoryWriter : public RoundListener {
public:
    // Listens to the sandbox until it goes; the history must outlive it.
    HistoryWriter(Sandbox& sandbox, HistoryDb& history);
    ~HistoryWriter() override;
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // While paused (a playback), rounds are not recorded; the round in progress when pausing
    // ends is dropped as well.
    void setPaused(bool paused);
    // Waits until every round handed over so far is committed.
    void flush();

    void roundStarted(const Rotator& start) override;
    void ticked(AirInput input, Steerer by) override;
    void roundEnded(const RoundReport& report, std::optional<Rotator> target) override;

private:
    void writeRounds();
    // Says, on the game thread, why rounds could not be stored.
    void sayFailures();

    Sandbox& sandbox_;
    HistoryDb& history_;
    RoundRecord round_;
    bool inRound_ = false;
    bool paused_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<RoundRecord> waiting_;  // handed over, not committed yet
    bool writing_ = false;             // the writer holds a round it is committing
    bool stopping_ = false;
    std::vector<std::string> failures_;
    std::thread writer_;
};

}  // namespace sandbox
