#include "medal_notice.h"

#include "history_queries.h"

#include "default_pack.h"

#include <fmt/format.h>

namespace freeplay {

MedalNotice::MedalNotice(sandbox::Sandbox& sandbox, sandbox::HistoryDb& history) : sandbox_(sandbox) {
    static_assert(std::tuple_size_v<decltype(best_)> == defaultPack.size());
    const host::Expected<std::vector<sandbox::PackRowSummary>> rows = sandbox::packRows(history);
    if (!rows) {
        sandbox_.host().console().log(
            fmt::format("Medals: the history's medals cannot be read: {}; each counts as new", rows.error().message));
    } else {
        for (const sandbox::PackRowSummary& row : *rows) {
            if (row.bestTicksAtPar && row.packRound >= 1 && row.packRound <= static_cast<int>(best_.size())) {
                best_[static_cast<std::size_t>(row.packRound - 1)] =
                    sandbox::medalFor(*row.bestTicksAtPar, sandbox::packMedalTicks(row.packRound));
            }
        }
    }
    sandbox_.addRoundListener(this);
}

MedalNotice::~MedalNotice() { sandbox_.removeRoundListener(this); }

void MedalNotice::roundEnded(const sandbox::RoundReport& report, std::optional<Rotator>) {
    const std::optional<sandbox::Medal> medal = sandbox::packMedal(report.packRound, report.ticks, report.difficulty);
    if (!medal || report.replay) return;
    sandbox::Medal& best = best_[static_cast<std::size_t>(report.packRound - 1)];
    if (*medal <= best) return;
    best = *medal;
    // Said after the round's own line, which comes once the frame is done.
    sandbox_.atTopLevel(
        [this, line = sandbox::newMedalLine(report.packRound, *medal)] { sandbox_.host().console().log(line); });
}

}  // namespace freeplay
