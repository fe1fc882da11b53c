// What the Progress window shows, read from the history on a thread of the model's own with a
// read-only connection of its own: a chart per pack row and the current session's summary. The
// first load reads every pack round once; after it only the rounds newer than the last one read,
// so that a new round costs the same whatever the history's size. A build without threads
// (buildHasThreads) does the same reading in update(), on the frame's thread.
#pragma once

#include "current_session.h"
#include "history_db.h"
#include "practise_next.h"
#include "progress_chart.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sandbox {

// The newest rounds the model keeps for the Progress window's list, at most.
inline constexpr std::size_t recentRoundsKept = 12;

class ProgressModel {
public:
    // Starts reading the history at `path` in the background and returns at once; the session
    // gap parts practice sessions until setSessionGap() changes it.
    ProgressModel(std::filesystem::path path, std::int64_t gapMs);
    // Stops the reading thread (a read under way is cut short).
    ~ProgressModel();
    ProgressModel(const ProgressModel&) = delete;
    ProgressModel& operator=(const ProgressModel&) = delete;

    // On the frame's thread, once a frame: takes what the reading thread has handed over and
    // brings charts() and summary() up to date. Never waits for the history; what it does grows
    // with the rounds that came since the last call, not with the history.
    void update();
    // Whether the first load has been taken by update(); until then the charts and the summary
    // are empty.
    bool loaded() const { return loaded_; }
    // Pack rounds the first load has read so far, for a line while it runs.
    std::int64_t roundsRead() const { return roundsRead_.load(); }
    // Why the history cannot be read, when it cannot (the charts stay empty then).
    const std::string& problem() const { return problem_; }
    // The charts of every pack row with attempts, rows in order, as buildCharts() makes them.
    const std::vector<ChartModel>& charts() const { return charts_; }
    const SessionSummary& summary() const { return summary_; }
    // The newest rounds of any mode, oldest first, at most recentRoundsKept.
    const std::deque<RoundTime>& recentRounds() const { return recent_; }
    // The pack rows to practise next in the current session (practise_next.h), as last read.
    const std::vector<PractiseRow>& practise() const { return practise_; }
    // A pack row's (1 to 10) best at the default difficulty, which its medal is of (medals.h);
    // nothing where it has no round there.
    std::optional<int> bestTicksAtPar(int packRound) const;

    // A new session gap: the summary is worked out again in the background. Cheap; call it when
    // the console variable changes.
    void setSessionGap(std::int64_t gapMs);

    // Blocks until the reading thread has read every round committed before the call (or has
    // given up on the history); the next update() then shows them. For tests and benchmarks: a
    // frame must not call it.
    void waitUntilCurrent();

private:
    // What the reading thread hands over to the frame's.
    struct Handover {
        std::optional<std::vector<ChartModel>> charts;  // whole, from the first load
        std::vector<RoundTime> packRounds;              // new pack rounds to append after them
        std::vector<RoundTime> recent;                  // new rounds of any mode, oldest first
        std::optional<std::vector<PractiseRow>> practise;
        std::optional<SessionSummary> summary;
        std::optional<std::string> problem;
        std::map<int, int> bestAtPar;  // by pack row, rows read again
    };

    // The reading thread's loop.
    void read();
    // Opens the reading connection; false, with the problem handed over, where it cannot.
    [[nodiscard]] bool openHistory();
    // Reads what is new once (the first load, then a catch-up), with the mutex held by `lock`
    // before and after (not while reading).
    void check(std::unique_lock<std::mutex>& lock);
    // In a build without threads: what the reading thread would do now, on the calling thread.
    void readHere();
    [[nodiscard]] bool load(HistoryDb& history, std::int64_t gapMs);
    [[nodiscard]] bool catchUp(HistoryDb& history, std::int64_t gapMs, bool gapChanged);
    [[nodiscard]] bool rereadSession(HistoryDb& history, std::int64_t gapMs);
    // The best at the default difficulty of each of these pack rows (those it has).
    [[nodiscard]] bool readBestAtPar(HistoryDb& history, const std::vector<int>& rows, std::map<int, int>& best);
    void handOver(Handover handover);
    static int onBusy(void* model, int count);

    const std::filesystem::path path_;
    // The reading thread's own: its connection, the last round read and the session it is in.
    std::unique_ptr<HistoryDb> history_;
    bool firstLoadRead_ = false;
    std::int64_t gapMsRead_ = 0;  // the session gap of the last successful read
    std::chrono::steady_clock::time_point lastCheck_;
    std::int64_t lastId_ = 0;
    std::unique_ptr<CurrentSession> session_;
    bool sessionStale_ = false;  // a failed read may have added some of its rounds

    std::mutex mutex_;  // guards what follows, up to the thread
    std::condition_variable wake_;
    std::condition_variable caughtUp_;
    Handover pending_;
    std::int64_t gapMs_;
    std::int64_t checksAsked_ = 0;
    std::int64_t checksDone_ = 0;
    bool finished_ = false;
    sqlite3* reading_ = nullptr;      // the reading thread's connection while it is open
    std::atomic<bool> stop_ = false;  // set once, when the model goes
    std::atomic<std::int64_t> roundsRead_ = 0;
    std::thread thread_;

    // The frame thread's.
    bool loaded_ = false;
    std::string problem_;
    std::vector<ChartModel> charts_;
    SessionSummary summary_;
    std::deque<RoundTime> recent_;
    std::vector<PractiseRow> practise_;
    std::map<int, int> bestAtPar_;
};

}  // namespace sandbox
