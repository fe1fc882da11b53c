#include "current_session.h"

#include "history_stats.h"

#include <algorithm>

namespace sandbox {

bool CurrentSession::follows(const RoundTime& round) const { return rounds_ == 0 || round.endedAtMs >= lastEndedAtMs_; }

void CurrentSession::add(const RoundTime& round) {
    if (rounds_ == 0 || round.endedAtMs - lastEndedAtMs_ > gapMs_) {
        *this = CurrentSession(gapMs_);
        startMs_ = round.endedAtMs;
        bestTicks_ = round.ticks;
    }
    lastEndedAtMs_ = round.endedAtMs;
    ++rounds_;
    bestTicks_ = std::min(bestTicks_, round.ticks);
    if (lower_.empty() || round.ticks <= lower_.top()) {
        lower_.push(round.ticks);
    } else {
        upper_.push(round.ticks);
    }
    if (lower_.size() > upper_.size() + 1) {
        upper_.push(lower_.top());
        lower_.pop();
    } else if (upper_.size() > lower_.size()) {
        lower_.push(upper_.top());
        upper_.pop();
    }
    lastTicks_.push_back(round.ticks);
    if (lastTicks_.size() > fallingOffRounds) lastTicks_.erase(lastTicks_.begin());
}

std::optional<SessionDigest> CurrentSession::digest() const {
    if (rounds_ == 0) return std::nullopt;
    // As medianTicks() has it: the middle one, or the mean of the two middle ones.
    const double median = rounds_ % 2 == 1
                              ? static_cast<double>(lower_.top())
                              : (static_cast<double>(lower_.top()) + static_cast<double>(upper_.top())) / 2.0;
    return SessionDigest{startMs_, rounds_, median, bestTicks_, fallingOff(rounds_, median, lastTicks_)};
}

}  // namespace sandbox
