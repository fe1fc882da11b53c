#include "round_recorder.h"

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

RoundRecorder::RoundRecorder(Sandbox& sandbox, HistoryDb& history) : sandbox_(sandbox), history_(history) {
    sandbox_.addRoundListener(this);
}

RoundRecorder::~RoundRecorder() { sandbox_.removeRoundListener(this); }

void RoundRecorder::setPaused(bool paused) {
    paused_ = paused;
    inRound_ = false;
}

void RoundRecorder::roundStarted(const Rotator& start) {
    host::Console& console = sandbox_.host().console();
    round_.start = start;
    round_.mode = variableNumber(console, "QLM_training_mode");
    round_.difficulty = variableNumber(console, "QLM_difficulty");
    round_.entropy = entropy::takeDrawn();
    round_.inputs.clear();
    round_.inputs.reserve(typicalRoundTicks * inputBytesPerTick);
    round_.steeredBy = 0;
    inRound_ = !paused_;
}

void RoundRecorder::ticked(AirInput input, Steerer by) {
    if (!inRound_) return;
    appendInput(round_.inputs, input);
    round_.steeredBy = static_cast<std::uint8_t>(round_.steeredBy | static_cast<std::uint8_t>(by));
}

void RoundRecorder::roundEnded(const RoundReport& report, std::optional<Rotator> target) {
    if (!inRound_) return;
    inRound_ = false;
    round_.endedAtMs = nowMs();
    round_.packRound = round_.mode == 0 ? report.packRound : 0;
    round_.ticks = report.ticks;
    round_.replay = report.replay;
    round_.newBest = report.newBest;
    round_.target = target.value_or(Rotator{});
    const std::int64_t id = history_.add(round_);
    if (id != 0) lastId_ = id;
}

}  // namespace sandbox
