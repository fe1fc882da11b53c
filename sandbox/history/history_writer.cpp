#include "history_writer.h"

#include "console_names.h"
#include "entropy_tap.h"

#include <chrono>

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

}  // namespace

HistoryWriter::HistoryWriter(Sandbox& sandbox, HistoryDb& history)
    : sandbox_(sandbox), history_(history), writer_([this] { writeRounds(); }) {
    sandbox_.addRoundListener(this);
}

HistoryWriter::~HistoryWriter() {
    sandbox_.removeRoundListener(this);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

void HistoryWriter::writeRounds() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        RoundRecord round = std::move(waiting_.front());
        waiting_.pop_front();
        writing_ = true;
        lock.unlock();
        std::string error;
        const bool stored = history_.add(round, &error) != 0;
        lock.lock();
        if (!stored) failures_.push_back(std::move(error));
        writing_ = false;
        changed_.notify_all();
    }
}

void HistoryWriter::flush() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
}

void HistoryWriter::setPaused(bool paused) {
    paused_ = paused;
    inRound_ = false;
}

void HistoryWriter::sayFailures() {
    std::vector<std::string> failures;
    {
        std::lock_guard lock(mutex_);
        failures.swap(failures_);
    }
    for (const std::string& line : failures) sandbox_.host().console().log(line);
}

void HistoryWriter::roundStarted(const Rotator& start) {
    sayFailures();
    host::Console& console = sandbox_.host().console();
    round_.start = start;
    round_.mode = variableNumber(console, console_names::trainingMode);
    round_.difficulty = variableNumber(console, console_names::difficulty);
    round_.entropy = entropy::takeDrawn();
    round_.inputs.clear();
    round_.inputs.reserve(typicalRoundTicks * inputBytesPerTick);
    round_.steeredBy = 0;
    inRound_ = !paused_;
}

void HistoryWriter::ticked(AirInput input, Steerer by) {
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
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(round_));
    }
    changed_.notify_all();
    round_ = RoundRecord{};
}

}  // namespace sandbox
