// Records every round the sandbox plays into the history, as it ends.
//
// The game thread only hands the finished round over; a thread of the writer's own commits it
// through a connection of its own, so no frame waits for the disk (or for another process's
// write). A build without threads (buildHasThreads) commits it on the game thread as it is
// handed over, the same way.
//
// What waits for the writer is what a killed program loses, so the wait is bounded: at most
// roundsWaitingAtMost rounds wait, and none longer than longestWait. Where a round would wait
// past either, the game thread waits for the writer, but only while the writer can make progress:
// while it has a connection, is not kept out by another program's lock (found at its last try, or
// being waited for by SQLite's busy handler right now, which says so as it starts to wait) and has
// not stopped. While another program holds the file locked the rounds wait, unbounded, and are
// written once it is free, and the frames go on as ever; where the file was locked at the start,
// the connection itself is opened (on the writer's thread) once rounds are handed over.
//
// Before each transaction the writer checks that the file at the path is still the file it opened
// (HistoryDb::stillAtItsPath); where it was deleted, moved or written over, it writes nothing more
// there, says so once, and counts every round from then on as not recorded. At a clean exit the
// writer waits one busy timeout at most for what still waits, and says what it could not record.
#pragma once

#include "history_db.h"
#include "sandbox.h"
#include "worker.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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

    // Called on the game thread with each round as it is handed over to be recorded (its id not
    // given yet): what else would take the recorded round up, such as the board's auto-submit.
    std::function<void(const RoundRecord&)> onHandedOver;

    // The most rounds that wait for the writer, and the longest a round waits, while the writer
    // can make progress.
    static constexpr std::size_t roundsWaitingAtMost = 64;
    static constexpr std::chrono::milliseconds longestWait{500};

private:
    using Clock = std::chrono::steady_clock;
    // A round handed over, and when.
    struct Waiting {
        RoundRecord round;
        Clock::time_point since;
    };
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
    // Says, on the game thread, what the writer's thread has to say (the rounds lost for good at
    // the exit alone).
    void sayWhatHappened(bool atExit);
    // Whether the game thread is to wait for the writer: a round waits past the bounds, and the
    // writer can make progress. Call with the worker's lock held.
    bool behind() const;
    // On the game thread: waits while behind().
    void keepUp();
    // When the oldest round not written yet was handed over (max when none), and oldestSince_
    // set to it; call each with the worker's lock held.
    Clock::time_point oldestWaiting() const;
    // Sets oldestSince_; call with the worker's lock held.
    void noteOldest();
    // Takes the connection on, as the writer's; call with the worker's lock held.
    void adopt(std::unique_ptr<HistoryDb> history);
    // The file at the path is no longer the one recorded into: nothing more goes there. Call with
    // the worker's lock held.
    void abandon(const std::string& reason);

    Sandbox& sandbox_;
    const std::filesystem::path path_;
    RoundRecord round_;
    bool inRound_ = false;
    bool paused_ = false;

    // Guarded by the worker's lock from here on, but for batch_.
    std::unique_ptr<HistoryDb> history_;  // the writer's connection; null until it is opened
    std::optional<std::string> refusal_;  // why nothing more can be recorded, where that is so
    std::deque<Waiting> waiting_;         // handed over, not written yet
    bool writing_ = false;                // the writer holds rounds it is writing ...
    std::size_t writingCount_ = 0;        // ... this many ...
    Clock::time_point writingSince_;      // ... the first of them handed over then
    bool waitingForLock_ = false;         // SQLite's busy handler waits for another's lock
    std::vector<RoundRecord> batch_;      // those rounds (the writer's thread's own)
    std::size_t singly_ = 0;              // rounds still to write one at a time after a failure
    std::uint64_t handedOver_ = 0;        // rounds handed over so far
    bool lockedOut_ = false;              // the last try found the file locked ...
    std::uint64_t lockedOutAt_ = 0;       // ... when this many rounds had been handed over
    bool finishing_ = false;              // writing what waits, until finishBy_
    std::chrono::steady_clock::time_point finishBy_ = std::chrono::steady_clock::time_point::max();
    // When the oldest round not yet written was handed over (Clock's count; max when none), for
    // the game thread's look at every frame without the lock.
    std::atomic<Clock::rep> oldestSince_ = Clock::time_point::max().time_since_epoch().count();
    std::vector<Lost> lost_;          // not said yet
    std::vector<std::string> lines_;  // from opening the file, not said yet
    int lostInRun_ = 0;
    // Writes what is handed over, on a thread of its own (on the game thread as rounds are handed
    // over, without threads). Last: its thread starts once the rest is made.
    Worker worker_;
};

}  // namespace sandbox
