#include "coach_report.h"

#include "history_queries.h"
#include "playable_round.h"
#include "splits.h"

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

// The run of the row's fastest recorded round that can be played; nothing where none can.
std::optional<RoundRun> bestRun(HistoryDb& history, int packRound) {
    const host::Expected<std::vector<std::int64_t>> ids = fastestRoundIds(history, packRound, 1);
    if (!ids || ids->empty()) return std::nullopt;
    const PlayableRound read = readPlayableRound(history, ids->front());
    if (!read.round) return std::nullopt;
    return recordedRun(*read.round);
}

// "split 45°: tick 30 (0.25 s), par -0.03 s, best +0.08 s", or "split 45°: never".
std::string splitLine(std::size_t index, const SplitTicks& round, const SplitTicks& par,
                      const std::optional<SplitTicks>& best) {
    const std::optional<int>& tick = round[index];
    if (!tick) return fmt::format("split {}: never", splitName(index));
    std::string line = fmt::format("split {}: tick {} ({} s), par {}", splitName(index), *tick, tickSecondsText(*tick),
                                   splitDeltaText(*tick, par[index]));
    if (best) line += fmt::format(", best {}", splitDeltaText(*tick, (*best)[index]));
    return line;
}

}  // namespace

std::optional<CoachedRound> coachRecord(RoundRecord record) {
    std::optional<ParPlan> par = parPlanFor(record);
    if (!par) return std::nullopt;
    RoundRun round = recordedRun(record);
    RoundRun parred = parRun(*par);
    std::vector<Finding> findings = findFindings(round, parred);
    return CoachedRound{std::move(record),   *par,        std::move(round), std::move(parred),
                        std::move(findings), std::nullopt};
}

host::Expected<CoachedRound> coachRound(HistoryDb& history, std::int64_t id) {
    PlayableRound read = readPlayableRound(history, id);
    if (read.missing) return host::failure(fmt::format("no round {} in {}", id, utf8Text(history.path())));
    if (!read.round) return host::failure(fmt::format("round {} cannot be coached: {}", id, read.refusal));
    const int packRound = read.round->packRound;
    std::optional<CoachedRound> coached = coachRecord(std::move(*read.round));
    if (coached && packRound > 0) coached->best = bestRun(history, packRound);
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
    const SplitTicks round = runSplits(coached.round);
    const SplitTicks par = runSplits(coached.parRun);
    std::optional<SplitTicks> best;
    if (coached.best) best = runSplits(*coached.best);
    for (std::size_t index = 0; index < splitCount; ++index) {
        if (splitUsed(index, coached.round.setup.marginRadians)) lines.push_back(splitLine(index, round, par, best));
    }
    return lines;
}

}  // namespace sandbox
