#include "ghost_run.h"

#include "history_queries.h"
#include "playable_round.h"

#include <array>
#include <string>

namespace sandbox {

namespace {

constexpr std::array<GhostMode, 3> modes = {GhostMode::Off, GhostMode::Par, GhostMode::Best};
// The fastest runs of a row tried in turn for one that plays (one changed or made too long since
// it was found fastest is passed over).
constexpr int bestRunsTried = 8;

}  // namespace

const char* ghostModeName(GhostMode mode) {
    switch (mode) {
        case GhostMode::Off:
            return "off";
        case GhostMode::Par:
            return "par";
        case GhostMode::Best:
            return "best";
        case GhostMode::Run:
            return "run";
    }
    return "off";
}

std::optional<GhostMode> parseGhostMode(std::string_view name) {
    for (GhostMode mode : modes) {
        if (name == ghostModeName(mode)) return mode;
    }
    return std::nullopt;
}

GhostMode nextGhostMode(GhostMode mode) {
    return mode == GhostMode::Off ? GhostMode::Par : mode == GhostMode::Par ? GhostMode::Best : GhostMode::Off;
}

GhostRun::GhostRun(const RunSetup& setup, std::vector<AirInput> inputs)
    : stepper_(setup), inputs_(std::move(inputs)), rotation_(setup.start), orientation_(fromRotator(setup.start)) {
    stopped_ = inputs_.empty();
}

void GhostRun::step() {
    if (stopped_) return;
    const RunTick tick = stepper_.step(inputs_[static_cast<std::size_t>(stepper_.ticks())]);
    rotation_ = tick.rotation;
    orientation_ = tick.orientation;
    stopped_ = stepper_.accepted() || stepper_.ticks() >= static_cast<int>(inputs_.size());
}

std::optional<int> GhostRun::acceptedTick() const {
    if (!stepper_.accepted()) return std::nullopt;
    return stepper_.ticks();
}

std::optional<GhostRun> parGhost(int packRound, const Rotator& start, const Rotator& target) {
    const std::optional<ParPlan> par = parPlanFor(packRound, start, target);
    if (!par) return std::nullopt;
    return parGhost(*par);
}

GhostRun parGhost(const ParPlan& par) {
    std::vector<AirInput> inputs;
    for (const RunTick& tick : parRun(par).ticks) inputs.push_back(tick.input);
    return GhostRun(par.setup, std::move(inputs));
}

std::optional<GhostRun> bestGhost(HistoryDb& history, int packRound) {
    const host::Expected<std::vector<std::int64_t>> ids = fastestRoundIds(history, packRound, bestRunsTried);
    if (!ids) return std::nullopt;
    for (const std::int64_t id : *ids) {
        const PlayableRound read = readPlayableRound(history, id);
        if (read.round) return GhostRun(recordedSetup(*read.round), decodeInputs(read.round->inputs));
    }
    return std::nullopt;
}

}  // namespace sandbox
