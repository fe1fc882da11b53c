#include "practise_next.h"

#include "history_stats.h"
#include "par.h"

#include "seconds_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace sandbox {

std::vector<PractiseRow> practiseNext(const std::vector<RoundTime>& session) {
    std::map<int, std::vector<int>> byRow;
    const int rows = static_cast<int>(packPars().size());
    for (const RoundTime& round : session) {
        if (round.packRound >= 1 && round.packRound <= rows) byRow[round.packRound].push_back(round.ticks);
    }
    std::vector<PractiseRow> found;
    for (auto& [row, ticks] : byRow) {
        const double over = medianTicks(ticks) - packParInfo(row - 1).ticks;
        found.push_back(PractiseRow{row, ticks.size(), over});
    }
    // Stable over rows in order: of equal medians the lower row leads.
    std::stable_sort(found.begin(), found.end(), [](const PractiseRow& a, const PractiseRow& b) {
        return a.medianOverParTicks > b.medianOverParTicks;
    });
    if (found.size() > practiseRowsShown) found.resize(practiseRowsShown);
    return found;
}

host::Expected<std::vector<PractiseRow>> practiseNext(HistoryDb& history, std::int64_t gapMs) {
    return recentSessionsTimeline(history, gapMs, 1).map([](const std::vector<RoundTime>& session) {
        return practiseNext(session);
    });
}

std::string practiseLine(const PractiseRow& row) {
    const double over = row.medianOverParTicks;
    return fmt::format("practise next: pack round {}, median {} s {} par in this session ({} round{})", row.packRound,
                       tickSecondsText(std::abs(over)), over < 0.0 ? "under" : "over", row.rounds,
                       row.rounds == 1 ? "" : "s");
}

}  // namespace sandbox
