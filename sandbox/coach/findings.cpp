#include "findings.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace sandbox {

namespace {

struct AxisWords {
    const char* name;      // "pitch"
    const char* positive;  // the past tense for +1: "pitched up"
    const char* negative;
    const char* parPositive;  // the present tense for par: "pitches up"
    const char* parNegative;
};
constexpr std::array<AxisWords, 3> axisWords = {{
    {"pitch", "pitched up", "pitched down", "pitches up", "pitches down"},
    {"yaw", "yawed right", "yawed left", "yaws right", "yaws left"},
    {"roll", "rolled right", "rolled left", "rolls right", "rolls left"},
}};

double axisValue(const AirInput& input, std::size_t axis) {
    return axis == 0 ? input.pitch : axis == 1 ? input.yaw : input.roll;
}

int direction(double value) { return value >= turningInput ? 1 : value <= -turningInput ? -1 : 0; }

bool turning(const AirInput& input) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
        if (direction(axisValue(input, axis)) != 0) return true;
    }
    return false;
}

// The index of the run's first tick that turns the car.
std::optional<std::size_t> firstTurning(const RoundRun& run) {
    for (std::size_t i = 0; i < run.ticks.size(); ++i) {
        if (turning(run.ticks[i].input)) return i;
    }
    return std::nullopt;
}

std::optional<Finding> lateStart(const RoundRun& round, const RoundRun& par) {
    const std::optional<std::size_t> mine = firstTurning(round), theirs = firstTurning(par);
    if (!mine || !theirs || *mine < *theirs + lateTicksAtLeast) return std::nullopt;
    const int late = static_cast<int>(*mine - *theirs);
    return Finding{FindingKind::LateStart, late, fmt::format("started turning {} ticks after par", late)};
}

std::optional<Finding> reversed(const RoundRun& round, const RoundRun& par) {
    const std::optional<std::size_t> mine = firstTurning(round), theirs = firstTurning(par);
    if (!mine || !theirs) return std::nullopt;
    std::optional<Finding> longest;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        int run = 0, sign = 0;
        for (std::size_t k = 0; *mine + k < round.ticks.size() && *theirs + k < par.ticks.size(); ++k) {
            const int a = direction(axisValue(round.ticks[*mine + k].input, axis));
            const int b = direction(axisValue(par.ticks[*theirs + k].input, axis));
            const bool opposed = a != 0 && a == -b;
            run = opposed && a == sign ? run + 1 : opposed ? 1 : 0;
            sign = opposed ? a : 0;
            if (run >= reversedTicksAtLeast && (!longest || run > longest->ticks)) {
                const AxisWords& words = axisWords[axis];
                longest = Finding{FindingKind::Reversed, run,
                                  fmt::format("{} for {} ticks where par {}", a > 0 ? words.positive : words.negative,
                                              run, a > 0 ? words.parNegative : words.parPositive)};
            }
        }
    }
    return longest;
}

// The longest rise of an angle after a low point below half its start: its length and the low.
struct Rise {
    int ticks = 0;
    float low = 0.0f;
};
Rise longestRise(const RoundRun& run, float RunTick::*angle) {
    Rise longest;
    if (run.ticks.empty()) return longest;
    const float start = run.ticks.front().*angle;
    for (std::size_t low = 1; low + 1 < run.ticks.size(); ++low) {
        const float value = run.ticks[low].*angle;
        if (!(value < start / 2.0f) || !(value <= run.ticks[low - 1].*angle)) continue;
        std::size_t end = low;
        while (end + 1 < run.ticks.size() && run.ticks[end + 1].*angle > run.ticks[end].*angle) ++end;
        const int ticks = static_cast<int>(end - low);
        if (ticks > longest.ticks) longest = Rise{ticks, value};
    }
    return longest;
}

std::optional<Finding> overshoot(const RoundRun& round, const RoundRun& par) {
    std::optional<Finding> found;
    for (const auto& [angle, name] : {std::pair{&RunTick::noseError, "nose"}, std::pair{&RunTick::roofError, "roof"}}) {
        const Rise mine = longestRise(round, angle);
        if (mine.ticks < overshootTicksAtLeast || mine.ticks <= longestRise(par, angle).ticks) continue;
        if (found && mine.ticks <= found->ticks) continue;
        found = Finding{FindingKind::Overshoot, mine.ticks,
                        fmt::format("overshot: the {} error grew again for {} ticks after reaching {:.2f} rad", name,
                                    mine.ticks, static_cast<double>(mine.low))};
    }
    return found;
}

// How many ticks an axis was let go before the car was first within the margin, after it had
// been used; nothing where it never was, or the car never got within it.
std::optional<int> letGoTicks(const RoundRun& run, std::size_t axis) {
    const std::optional<int> within = run.bothWithinTick();
    if (!within) return std::nullopt;
    for (int tick = *within; tick >= 1; --tick) {
        if (direction(axisValue(run.ticks[static_cast<std::size_t>(tick - 1)].input, axis)) != 0) {
            return *within - tick;
        }
    }
    return std::nullopt;
}

std::optional<Finding> letGo(const RoundRun& round, const RoundRun& par) {
    std::optional<Finding> found;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::optional<int> mine = letGoTicks(round, axis);
        if (!mine || *mine < letGoTicksAtLeast || *mine <= letGoTicks(par, axis).value_or(0)) continue;
        if (found && *mine <= found->ticks) continue;
        found = Finding{
            FindingKind::LetGo, *mine,
            fmt::format("let go of {} {} ticks before the car was within the margin", axisWords[axis].name, *mine)};
    }
    return found;
}

}  // namespace

std::vector<Finding> findFindings(const RoundRun& round, const RoundRun& par) {
    std::vector<Finding> found;
    for (auto rule : {lateStart, reversed, overshoot, letGo}) {
        if (std::optional<Finding> finding = rule(round, par)) found.push_back(std::move(*finding));
    }
    // Stable: of two equal ones the earlier rule stays first.
    std::stable_sort(found.begin(), found.end(), [](const Finding& a, const Finding& b) { return a.ticks > b.ticks; });
    if (found.size() > findingsShown) found.resize(findingsShown);
    return found;
}

}  // namespace sandbox
