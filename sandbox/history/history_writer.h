// Records every round the sandbox plays into the history, as it ends.
//
// The game thread only hands the finished round over; a thread of the writer's own commits it
// through a connection of its own, so no frame waits for the disk (or for another process's
// write). A build without threads (buildHasThreads) commits it on the game thread as it is
// handed over, the same way. While another program holds the file locked, the rounds wait and are written once it is
// free; the connection itself is opened again when rounds are handed over where the file was
// locked at the start. At a clean exit the writer waits one busy timeout at most for what still
// waits, and says what it could not record.
#pragma once

#include "history_db.h"
#include "sandbox.h"
#include "worker.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sandbox {

class HistoryWriter : public RoundListener {
public:
    // Records into the file `history` is open on, through a connection the writer opens itself;
    // `history` is not used after this. Listens to the sandbox until it goes.
    HistoryWriter(Sandbox& sandbox, const HistoryDb& history);
    // Records through `recorder`, a connection opened for recording at `path` that the writer
    // takes over, or, where there is none (another program held the file locked), through one it
    // opens when rounds are handed over.
    HistoryWriter(Sandbox& sandbox, std::filesystem::path path, std::unique_ptr<HistoryDb> recorder);
    // Writes what waits, giving up after one busy timeout; what is lost then goes unsaid (call
    // finish() first to have it said).
    ~HistoryWriter() override;
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // While paused (a playback), rounds are not recorded; the round in progress when pausing
    // ends is dropped as well.
    void setPaused(bool paused);
    // Call at a clean exit, on the game thread: waits until every round handed over is written,
    // or one busy timeout (HistoryDb::busyTimeoutMs) has gone, and says, one line for each reason,
    // how many rounds could not be recorded. False when any round of the run was not recorded.
    [[nodiscard]] bool finish();

    void roundStarted(const Rotator& start) override;
    void ticked(AirInput input, Steerer by) override;
    void roundEnded(const RoundReport& report, std::optional<Rotator> target) override;

private:
    // How many rounds could not be recorded, for one reason.
    struct Lost {
        std::string reason;
        int rounds = 0;
    };

    // Whether a round waits that can be tried now; call with the worker's lock held.
    bool roundReady() const;
    // The worker's step: takes the rounds that wait (the first alone while singly_ counts) and
    // writes them in one transaction, with the lock held by `lock` before and after (not while
    // writing).
    void writeNext(Worker::Lock& lock);
    // Starts finishing, if not yet started: what waits is written until one busy timeout from
    // now. Call with the worker's lock held.
    void startFinishing();
    // Writes rounds on the writer's thread, all or none: SQLITE_DONE, or why not.
    [[nodiscard]] int write(std::span<const RoundRecord> rounds, std::string& reason);
    // Counts the round as lost; call with the worker's lock held.
    void lose(const std::string& reason, int rounds);
    // Lets the waits in progress end by the time finishing allows; call with the worker's lock
    // held.
    void limitWaits();
    // Says, on the game thread, what the writer's thread has to say.
    void sayWhatHappened();

    Sandbox& sandbox_;
    const std::filesystem::path path_;
    RoundRecord round_;
    bool inRound_ = false;
    bool paused_ = false;

    // Guarded by the worker's lock from here on, but for batch_.
    std::unique_ptr<HistoryDb> history_;  // the writer's connection; null until it is opened
    bool refused_ = false;                // the file could not be opened, for good
    std::deque<RoundRecord> waiting_;     // handed over, not written yet
    bool writing_ = false;                // the writer holds rounds it is writing
    std::vector<RoundRecord> batch_;      // those rounds (the writer's thread's own)
    std::size_t singly_ = 0;              // rounds still to write one at a time after a failure
    std::uint64_t handedOver_ = 0;        // rounds handed over so far
    bool lockedOut_ = false;              // the last try found the file locked ...
    std::uint64_t lockedOutAt_ = 0;       // ... when this many rounds had been handed over
    bool finishing_ = false;              // writing what waits, until finishBy_
    std::chrono::steady_clock::time_point finishBy_ = std::chrono::steady_clock::time_point::max();
    std::vector<Lost> lost_;          // not said yet
    std::vector<std::string> lines_;  // from opening the file, not said yet
    int lostInRun_ = 0;
    // Writes what is handed over, on a thread of its own (on the game thread as rounds are handed
    // over, without threads). Last: its thread starts once the rest is made.
    Worker worker_;
};

}  // namespace sandbox
