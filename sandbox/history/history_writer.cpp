#include "history_writer.h"

#include "console_names.h"
#include "entropy_tap.h"
#include "path_text.h"
#include "random_draws.h"
#include "worker_priority.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace sandbox {

namespace {

int variableNumber(host::Console& console, const char* name) {
    const pluginsdk::ObjectId id = console.find(name);
    return id ? console.intValue(id) : 0;
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Typical round length, for the first allocation of the inputs.
constexpr std::size_t typicalRoundTicks = 600;

// Rounds written in one transaction at most: what waits when the writer comes to it, up to this.
constexpr std::size_t roundsPerCommitAtMost = 64;

// Between tries at the end, where another program's lock keeps a round out.
constexpr std::chrono::milliseconds lockRetryPause{5};

// Why rounds are lost where the file could not be opened (its line says more).
constexpr char notOpened[] = "the history could not be opened";

}  // namespace

HistoryWriter::HistoryWriter(Sandbox& sandbox, const HistoryDb& history)
    : HistoryWriter(sandbox, history.path(), nullptr) {}

HistoryWriter::HistoryWriter(Sandbox& sandbox, std::filesystem::path path, std::unique_ptr<HistoryDb> recorder)
    : sandbox_(sandbox),
      path_(std::move(path)),
      history_(std::move(recorder)),
      // Not idle: at exit the rounds still waiting must be written within one busy timeout.
      worker_([this] { return roundReady(); }, [this](Worker::Lock& lock) { writeNext(lock); },
              WorkerPriority::Lowered) {
    const Worker::Lock lock = worker_.lock();
    if (history_) adopt(std::move(history_));
    sandbox_.addRoundListener(this);
}

// What still waits is written before the worker ends (its destructor waits for that).
HistoryWriter::~HistoryWriter() {
    sandbox_.removeRoundListener(this);
    {
        const Worker::Lock lock = worker_.lock();
        startFinishing();
    }
    worker_.wake();
    worker_.stop();
}

bool HistoryWriter::roundReady() const {
    // A round kept out by a lock is tried again when the next is handed over, and at the end.
    return !waiting_.empty() && (finishing_ || !lockedOut_ || handedOver_ != lockedOutAt_);
}

void HistoryWriter::startFinishing() {
    if (finishing_) return;
    finishing_ = true;
    finishBy_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(HistoryDb::busyTimeoutMs);
    limitWaits();
}

void HistoryWriter::writeNext(Worker::Lock& lock) {
    // What waits goes in one transaction; after a failure that a lock did not cause, the rounds
    // go one at a time, so that only a round that cannot be stored is lost.
    const bool alone = singly_ > 0;
    const std::size_t take = alone ? 1 : std::min(waiting_.size(), roundsPerCommitAtMost);
    std::vector<RoundRecord>& batch = batch_;
    batch.clear();
    writingSince_ = waiting_.front().since;
    for (std::size_t i = 0; i < take; ++i) {
        batch.push_back(std::move(waiting_.front().round));
        waiting_.pop_front();
    }
    writing_ = true;
    writingCount_ = take;
    lock.unlock();
    std::string reason;
    const int result = write(batch, reason);
    lock.lock();
    writing_ = false;
    writingCount_ = 0;
    waitingForLock_ = false;
    lockedOut_ = (result & 0xff) == SQLITE_BUSY || (result & 0xff) == SQLITE_LOCKED;
    const auto putBack = [this, &batch] {
        for (auto round = batch.rbegin(); round != batch.rend(); ++round) {
            waiting_.push_front(Waiting{std::move(*round), writingSince_});
        }
    };
    // A round that went alone is done with unless a lock put it back.
    const bool triedAgainLater = lockedOut_ && std::chrono::steady_clock::now() < finishBy_;
    if (alone && !triedAgainLater) --singly_;
    if (triedAgainLater) {
        putBack();
        lockedOutAt_ = handedOver_;
        if (finishing_) {
            // Where SQLite gives up at once (a lock that its busy handler does not wait for).
            lock.unlock();
            std::this_thread::sleep_for(lockRetryPause);
            lock.lock();
        }
    } else if (lockedOut_ || refusal_) {
        lose(reason, static_cast<int>(batch.size() + waiting_.size()));
        waiting_.clear();
        singly_ = 0;
    } else if (result != SQLITE_DONE && batch.size() > 1) {
        putBack();
        singly_ = batch.size();
    } else if (result != SQLITE_DONE) {
        lose(reason, 1);
    }
    batch.clear();
    noteOldest();
}

int HistoryWriter::write(std::span<const RoundRecord> rounds, std::string& reason) {
    HistoryDb* history = nullptr;
    std::chrono::steady_clock::time_point giveUpBy;
    {
        const Worker::Lock lock = worker_.lock();
        history = history_.get();
        giveUpBy = finishBy_;
        if (refusal_) {
            reason = *refusal_;
            return SQLITE_CANTOPEN;
        }
    }
    if (!history) {
        std::vector<std::string> said;
        HistoryDb::Recorder opened = HistoryDb::openForRecording(
            path_, [&said](const std::string& line) { said.push_back(line); }, giveUpBy);
        const Worker::Lock lock = worker_.lock();
        lines_.insert(lines_.end(), said.begin(), said.end());
        if (opened.locked) {
            reason = sqlite3_errstr(SQLITE_BUSY);
            return SQLITE_BUSY;
        }
        if (!opened.history) {
            refusal_ = notOpened;
            reason = notOpened;
            return SQLITE_CANTOPEN;
        }
        adopt(std::move(opened.history));
        history = history_.get();
    }
    // Checked before the transaction begins: nothing is written into a -wal beside another file.
    if (const host::Expected<> same = history->stillAtItsPath(); !same) {
        const Worker::Lock lock = worker_.lock();
        abandon(same.error().message);
        reason = *refusal_;
        return SQLITE_CANTOPEN;
    }
    const int result = history->storeAll(rounds);
    if (result != SQLITE_DONE) reason = sqlite3_errstr(result);
    return result;
}

void HistoryWriter::lose(const std::string& reason, int rounds) {
    lostInRun_ += rounds;
    if (!lost_.empty() && lost_.back().reason == reason) {
        lost_.back().rounds += rounds;
    } else {
        lost_.push_back(Lost{reason, rounds});
    }
}

void HistoryWriter::adopt(std::unique_ptr<HistoryDb> history) {
    history_ = std::move(history);
    history_->onLockWait([this] {
        {
            const Worker::Lock lock = worker_.lock();
            waitingForLock_ = true;
        }
        worker_.wake();  // a game thread waiting for the writer stops waiting
    });
    limitWaits();
}

void HistoryWriter::abandon(const std::string& reason) {
    history_->abandonFile();
    history_.reset();
    refusal_ = reason;
    lines_.push_back(
        fmt::format("History: {} is no longer the history freeplay opened: {}; nothing more is recorded there",
                    utf8Text(path_), reason));
}

bool HistoryWriter::behind() const {
    if (!history_ || lockedOut_ || waitingForLock_ || refusal_ || finishing_) return false;
    const std::size_t waiting = waiting_.size() + writingCount_;
    if (waiting >= roundsWaitingAtMost) return true;
    const Clock::time_point oldest = oldestWaiting();
    return oldest != Clock::time_point::max() && Clock::now() - oldest >= longestWait;
}

void HistoryWriter::keepUp() {
    Worker::Lock lock = worker_.lock();
    if (!behind()) return;
    lock.unlock();
    worker_.wake();
    lock.lock();
    worker_.waitUntil(lock, [this] { return !behind(); });
}

HistoryWriter::Clock::time_point HistoryWriter::oldestWaiting() const {
    if (writing_) return writingSince_;
    return waiting_.empty() ? Clock::time_point::max() : waiting_.front().since;
}

void HistoryWriter::noteOldest() { oldestSince_ = oldestWaiting().time_since_epoch().count(); }

void HistoryWriter::limitWaits() {
    if (history_) history_->waitNoLaterThan(finishBy_);
}

bool HistoryWriter::finish() {
    Worker::Lock lock = worker_.lock();
    startFinishing();
    lock.unlock();
    worker_.wake();
    lock.lock();
    worker_.waitUntil(lock, [this] { return waiting_.empty() && !writing_; });
    const bool allRecorded = lostInRun_ == 0;
    lock.unlock();
    sayWhatHappened(true);
    return allRecorded;
}

void HistoryWriter::setPaused(bool paused) {
    paused_ = paused;
    inRound_ = false;
}

void HistoryWriter::sayWhatHappened(bool atExit) {
    std::vector<Lost> lost;
    std::vector<std::string> lines;
    {
        const Worker::Lock lock = worker_.lock();
        // Once nothing more can be recorded, the count of the rounds lost is said once, at the end.
        if (atExit || !refusal_) lost.swap(lost_);
        lines.swap(lines_);
    }
    host::Console& console = sandbox_.host().console();
    for (const std::string& line : lines) console.log(line);
    for (const Lost& l : lost) {
        console.log(fmt::format("History: {} {} not recorded in {}: {}", l.rounds, l.rounds == 1 ? "round" : "rounds",
                                utf8Text(path_), l.reason));
    }
}

void HistoryWriter::roundStarted(const Rotator& start) {
    sayWhatHappened(false);
    host::Console& console = sandbox_.host().console();
    round_.start = start;
    round_.mode = variableNumber(console, console_names::trainingMode);
    round_.difficulty = variableNumber(console, console_names::difficulty);
    round_.entropy = entropy::takeDrawn();
    round_.draws = drawsFromBytes(round_.mode, round_.entropy).value_or(std::vector<std::int32_t>{});
    round_.inputs.clear();
    round_.inputs.reserve(typicalRoundTicks * inputBytesPerTick);
    round_.steeredBy = 0;
    inRound_ = !paused_;
}

void HistoryWriter::ticked(AirInput input, Steerer by) {
    const Clock::time_point oldest{Clock::duration(oldestSince_.load())};
    if (oldest != Clock::time_point::max() && Clock::now() - oldest >= longestWait) keepUp();
    if (!inRound_) return;
    appendInput(round_.inputs, input);
    round_.steeredBy = static_cast<std::uint8_t>(round_.steeredBy | static_cast<std::uint8_t>(by));
}

void HistoryWriter::roundEnded(const RoundReport& report, std::optional<Rotator> target) {
    if (!inRound_) return;
    inRound_ = false;
    round_.endedAtMs = nowMs();
    round_.packRound = round_.mode == 0 ? report.packRound : 0;
    round_.ticks = report.ticks;
    round_.replay = report.replay;
    round_.newBest = report.newBest;
    round_.target = target.value_or(Rotator{});
    if (onHandedOver) onHandedOver(round_);
    keepUp();
    {
        const Worker::Lock lock = worker_.lock();
        waiting_.push_back(Waiting{std::move(round_), Clock::now()});
        ++handedOver_;
        noteOldest();
    }
    worker_.wake();
    round_ = RoundRecord{};
}

}  // namespace sandbox
