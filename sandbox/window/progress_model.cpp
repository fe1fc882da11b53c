#include "progress_model.h"

#include "build_threads.h"
#include "console_names.h"
#include "game_values.h"
#include "path_text.h"
#include "sound_row.h"
#include "statement.h"
#include "transaction.h"
#include "worker_priority.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace sandbox {

namespace {

// How often the reading thread looks for rounds that other connections have stored: one lookup
// of the rounds after the last one read.
constexpr auto pollInterval = std::chrono::milliseconds(50);

}  // namespace

ProgressModel::ProgressModel(std::filesystem::path path, std::int64_t gapMs)
    : path_(std::move(path)), gapMsRead_(gapMs), gapMs_(gapMs) {
    if constexpr (buildHasThreads) thread_ = std::thread([this] { read(); });
}

ProgressModel::~ProgressModel() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        if (reading_) sqlite3_interrupt(reading_);
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ProgressModel::setSessionGap(std::int64_t gapMs) {
    {
        std::lock_guard lock(mutex_);
        gapMs_ = gapMs;
    }
    wake_.notify_all();
}

void ProgressModel::waitUntilCurrent() {
    std::unique_lock lock(mutex_);
    const std::int64_t asked = ++checksAsked_;
    wake_.notify_all();
    if constexpr (!buildHasThreads) {
        lock.unlock();
        readHere();
        lock.lock();
    }
    caughtUp_.wait(lock, [&] { return finished_ || checksDone_ >= asked; });
}

void ProgressModel::update() {
    if constexpr (!buildHasThreads) readHere();
    Handover taken;
    {
        std::lock_guard lock(mutex_);
        std::swap(taken, pending_);
    }
    if (taken.charts) {
        charts_ = std::move(*taken.charts);
        loaded_ = true;
    }
    for (const RoundTime& round : taken.packRounds) {
        auto chart = std::lower_bound(charts_.begin(), charts_.end(), round.packRound,
                                      [](const ChartModel& c, int packRound) { return c.packRound < packRound; });
        if (chart == charts_.end() || chart->packRound != round.packRound)
            chart = charts_.insert(chart, emptyChart(round.packRound));
        appendAttempt(*chart, round);
    }
    if (taken.summary) summary_ = std::move(*taken.summary);
    if (taken.problem) problem_ = std::move(*taken.problem);
    if (taken.practise) practise_ = std::move(*taken.practise);
    for (const auto& [row, ticks] : taken.bestAtPar) bestAtPar_[row] = ticks;
    for (const RoundTime& round : taken.recent) {
        recent_.push_back(round);
        if (recent_.size() > recentRoundsKept) recent_.pop_front();
    }
}

void ProgressModel::handOver(Handover handover) {
    std::lock_guard lock(mutex_);
    if (handover.charts) {
        pending_.charts = std::move(handover.charts);
        pending_.packRounds.clear();
    }
    pending_.packRounds.insert(pending_.packRounds.end(), handover.packRounds.begin(), handover.packRounds.end());
    pending_.recent.insert(pending_.recent.end(), handover.recent.begin(), handover.recent.end());
    if (handover.practise) pending_.practise = std::move(handover.practise);
    for (const auto& [row, ticks] : handover.bestAtPar) pending_.bestAtPar[row] = ticks;
    if (handover.summary) pending_.summary = std::move(handover.summary);
    if (handover.problem) pending_.problem = std::move(handover.problem);
}

int ProgressModel::onBusy(void* model, int) {
    if (static_cast<ProgressModel*>(model)->stop_) return 0;
    std::this_thread::sleep_for(host::lockRetryInterval);
    return 1;
}

bool ProgressModel::openHistory() {
    std::string unreadable;
    std::unique_ptr<HistoryDb> history =
        HistoryDb::openForReading(path_, [&unreadable](const std::string& line) { unreadable = line; });
    std::lock_guard lock(mutex_);
    if (!history) {
        pending_.problem = unreadable.empty() ? fmt::format("History: cannot read {}", utf8Text(path_)) : unreadable;
        finished_ = true;
        caughtUp_.notify_all();
        return false;
    }
    history_ = std::move(history);
    reading_ = history_->connection();
    sqlite3_busy_handler(reading_, onBusy, this);
    return true;
}

void ProgressModel::check(std::unique_lock<std::mutex>& lock) {
    const std::int64_t asked = checksAsked_;
    const std::int64_t newGapMs = gapMs_;
    lock.unlock();
    bool read = false;
    if (!firstLoadRead_) {
        read = firstLoadRead_ = load(*history_, newGapMs);
    } else {
        read = catchUp(*history_, newGapMs, newGapMs != gapMsRead_);
    }
    if (read) gapMsRead_ = newGapMs;
    if (!read && !stop_) {
        handOver(Handover{{},
                          {},
                          {},
                          {},
                          {},
                          fmt::format("History: cannot read {}: {}", utf8Text(path_), sqlite3_errmsg(reading_)),
                          {}});
    }
    lock.lock();
    checksDone_ = asked;
    lastCheck_ = std::chrono::steady_clock::now();
    caughtUp_.notify_all();
}

void ProgressModel::read() {
    lowerThisThreadsPriority(WorkerPriority::Background);  // the frame never waits for what is read
    // A history another program holds for itself is waited for, the window reading "Reading the
    // history" meanwhile.
    {
        std::unique_lock lock(mutex_);
        while (!stop_ && HistoryDb::heldForItself(path_))
            wake_.wait_for(lock, pollInterval, [this] { return stop_.load(); });
        if (stop_) {
            finished_ = true;
            caughtUp_.notify_all();
            return;
        }
    }
    if (!openHistory()) return;
    std::unique_lock lock(mutex_);
    while (!stop_) {
        check(lock);
        wake_.wait_for(lock, pollInterval, [&] { return stop_ || checksAsked_ > checksDone_ || gapMs_ != gapMsRead_; });
    }
    reading_ = nullptr;
    finished_ = true;
    caughtUp_.notify_all();
    lock.unlock();
    history_.reset();
}

void ProgressModel::readHere() {
    if (!history_ && (finished_ || HistoryDb::heldForItself(path_) || !openHistory())) return;
    std::unique_lock lock(mutex_);
    // As often as the reading thread would look, and at once when asked or the gap changed.
    if (firstLoadRead_ && checksAsked_ <= checksDone_ && gapMs_ == gapMsRead_ &&
        std::chrono::steady_clock::now() - lastCheck_ < pollInterval)
        return;
    check(lock);
}

bool ProgressModel::load(HistoryDb& history, std::int64_t gapMs) {
    // One transaction, so that the statements of one load or catch-up see the same rounds.
    Transaction transaction(history.connection());
    if (!transaction.open()) return false;
    // Only what the charts draw, so that the rows' index answers without the rounds themselves.
    static const std::string rowsSql =
        fmt::format("SELECT id, pack_round, ticks FROM rounds WHERE pack_round > 0 AND {} ORDER BY pack_round, id",
                    soundRowCondition());
    Statement rows(history.connection(), rowsSql.c_str());
    std::vector<ChartModel> charts;
    roundsRead_ = 0;
    int result = SQLITE_ROW;
    while (!stop_ && (result = rows.step()) == SQLITE_ROW) {
        const RoundTime round{rows.integer(0), 0, rows.number(1), rows.number(2)};
        if (charts.empty() || charts.back().packRound != round.packRound) charts.push_back(emptyChart(round.packRound));
        appendAttempt(charts.back(), round);
        ++roundsRead_;
    }
    if (stop_ || result != SQLITE_DONE) return false;
    Statement newest(history.connection(), "SELECT max(id) FROM rounds");
    if (newest.step() != SQLITE_ROW) return false;
    const std::int64_t lastId = newest.integer(0);
    static const std::string newestSql =
        fmt::format("SELECT id, ended_at_ms, pack_round, ticks FROM rounds WHERE {} ORDER BY id DESC LIMIT ?1",
                    soundRowCondition());
    Statement newestRounds(history.connection(), newestSql.c_str());
    newestRounds.bind(1, static_cast<std::int64_t>(recentRoundsKept));
    std::vector<RoundTime> recent;
    while ((result = newestRounds.step()) == SQLITE_ROW) {
        recent.insert(recent.begin(), RoundTime{newestRounds.integer(0), newestRounds.integer(1),
                                                newestRounds.number(2), newestRounds.number(3)});
    }
    if (result != SQLITE_DONE || !rereadSession(history, gapMs)) return false;
    host::Expected<std::vector<PractiseRow>> practise = practiseNext(history, gapMs);
    std::vector<int> packRows;
    packRows.reserve(charts.size());
    for (const ChartModel& chart : charts) packRows.push_back(chart.packRound);
    std::map<int, int> bestAtPar;
    if (!practise || !readBestAtPar(history, packRows, bestAtPar) || transaction.commit() != SQLITE_OK) return false;
    lastId_ = lastId;
    handOver(Handover{std::move(charts),
                      {},
                      std::move(recent),
                      std::move(*practise),
                      summarise(session_->digest()),
                      std::string(),
                      std::move(bestAtPar)});
    return true;
}

bool ProgressModel::catchUp(HistoryDb& history, std::int64_t gapMs, bool gapChanged) {
    Transaction transaction(history.connection());
    if (!transaction.open()) return false;
    static const std::string freshSql = fmt::format(
        "SELECT id, ended_at_ms, pack_round, ticks FROM rounds WHERE id > ?1 AND {} ORDER BY id", soundRowCondition());
    Statement fresh(history.connection(), freshSql.c_str());
    fresh.bind(1, lastId_);
    Handover handover;
    std::int64_t lastId = lastId_;
    bool reread = gapChanged || sessionStale_;
    int result = SQLITE_ROW;
    while ((result = fresh.step()) == SQLITE_ROW) {
        const RoundTime round{fresh.integer(0), fresh.integer(1), fresh.number(2), fresh.number(3)};
        lastId = round.id;
        handover.recent.push_back(round);
        if (round.packRound > 0) handover.packRounds.push_back(round);
        // A round that ended at no real date is in no session (as the read-outs leave it out).
        if (reread || round.endedAtMs < earliestRoundTimeMs || round.endedAtMs > latestRoundTimeMs) continue;
        if (session_->follows(round)) {
            session_->add(round);
        } else {
            reread = true;
        }
    }
    if (result != SQLITE_DONE) {
        sessionStale_ = true;
        return false;
    }
    if (lastId == lastId_ && !reread) return true;
    if (reread && !rereadSession(history, gapMs)) return false;
    host::Expected<std::vector<PractiseRow>> practise = practiseNext(history, gapMs);
    if (!practise) return false;
    handover.practise = std::move(*practise);
    std::vector<int> packRows;
    for (const RoundTime& round : handover.packRounds) {
        if (std::find(packRows.begin(), packRows.end(), round.packRound) == packRows.end())
            packRows.push_back(round.packRound);
    }
    if (!readBestAtPar(history, packRows, handover.bestAtPar) || transaction.commit() != SQLITE_OK) {
        sessionStale_ = true;
        return false;
    }
    lastId_ = lastId;
    handover.summary = summarise(session_->digest());
    handOver(std::move(handover));
    return true;
}

std::optional<int> ProgressModel::bestTicksAtPar(int packRound) const {
    const auto found = bestAtPar_.find(packRound);
    if (found == bestAtPar_.end()) return std::nullopt;
    return found->second;
}

bool ProgressModel::readBestAtPar(HistoryDb& history, const std::vector<int>& rows, std::map<int, int>& best) {
    static const std::string sql =
        fmt::format("SELECT ticks FROM rounds WHERE pack_round = ?1 AND difficulty = ?2 AND {} ORDER BY ticks LIMIT 1",
                    soundRowCondition());
    Statement fastest(history.connection(), sql.c_str());
    for (const int row : rows) {
        fastest.reset().bind(1, row).bind(2, defaultDifficulty);
        const int result = fastest.step();
        if (result == SQLITE_ROW) {
            best[row] = fastest.number(0);
        } else if (result != SQLITE_DONE) {
            return false;
        }
    }
    return true;
}

bool ProgressModel::rereadSession(HistoryDb& history, std::int64_t gapMs) {
    const host::Expected<std::vector<RoundTime>> rounds = recentSessionsTimeline(history, gapMs, 1);
    if (!rounds) return false;
    auto session = std::make_unique<CurrentSession>(gapMs);
    for (const RoundTime& round : *rounds) session->add(round);
    session_ = std::move(session);
    sessionStale_ = false;
    return !stop_;
}

}  // namespace sandbox
