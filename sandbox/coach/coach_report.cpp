#include "coach_report.h"

#include "playable_round.h"

#include "console_names.h"
#include "path_text.h"
#include "seconds_text.h"

#include <fmt/format.h>

namespace sandbox {

namespace {

std::string ticksText(int ticks) { return fmt::format("{} ticks ({} s)", ticks, tickSecondsText(ticks)); }

std::string tickOrNever(const std::optional<int>& tick) {
    return tick ? fmt::format("tick {}", *tick) : std::string("never");
}

}  // namespace

std::optional<CoachedRound> coachRecord(RoundRecord record) {
    std::optional<ParPlan> par = parPlanFor(record);
    if (!par) return std::nullopt;
    RoundRun round = recordedRun(record);
    RoundRun parred = parRun(*par);
    std::vector<Finding> findings = findFindings(round, parred);
    return CoachedRound{std::move(record), *par, std::move(round), std::move(parred), std::move(findings)};
}

host::Expected<CoachedRound> coachRound(HistoryDb& history, std::int64_t id) {
    PlayableRound read = readPlayableRound(history, id);
    if (read.missing) return host::failure(fmt::format("no round {} in {}", id, utf8Text(history.path())));
    if (!read.round) return host::failure(fmt::format("round {} cannot be coached: {}", id, read.refusal));
    std::optional<CoachedRound> coached = coachRecord(std::move(*read.round));
    if (!coached) {
        return host::failure(
            fmt::format("round {} has no par to be coached against: the search finds no plan from its start to its "
                        "target",
                        id));
    }
    return std::move(*coached);
}

std::vector<std::string> coachLines(const CoachedRound& coached) {
    const RoundRecord& record = coached.record;
    std::vector<std::string> lines;
    // Par is found for the margin the round was played at; a difficulty other than the default is named.
    const std::string at =
        coached.par.difficulty != defaultDifficulty ? fmt::format(" at difficulty {}", coached.par.difficulty) : "";
    lines.push_back(fmt::format(
        "Round {}: {}, {}; par {}{}{}", record.id,
        record.packRound > 0 ? fmt::format("pack round {}", record.packRound) : std::string("a random round"),
        ticksText(record.ticks), coached.par.estimate ? "~" : "", ticksText(coached.par.ticks), at));
    if (coached.round.acceptedTick != record.ticks) {
        lines.push_back(fmt::format("played through again, its inputs are accepted on {}, not on tick {}",
                                    tickOrNever(coached.round.acceptedTick), record.ticks));
    }
    lines.push_back(fmt::format("nose error within the margin: {}; par: {}",
                                tickOrNever(coached.round.noseWithinTick()),
                                tickOrNever(coached.parRun.noseWithinTick())));
    lines.push_back(fmt::format("roof error within the margin: {}; par: {}",
                                tickOrNever(coached.round.roofWithinTick()),
                                tickOrNever(coached.parRun.roofWithinTick())));
    for (const Finding& finding : coached.findings) lines.push_back(finding.text);
    if (coached.findings.empty()) lines.push_back("no finding: none of the rules sees time lost against par");
    return lines;
}

}  // namespace sandbox
