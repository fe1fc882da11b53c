#include "medals.h"

#include "par.h"

#include "assertion.h"
#include "console_names.h"
#include "seconds_text.h"

#include <fmt/format.h>

namespace sandbox {

namespace {

int percentOf(int ticks, int percent) { return ticks * percent / 100; }

int slowestTicksFor(const MedalTicks& times, Medal medal) {
    switch (medal) {
        case Medal::Author:
            return times.author;
        case Medal::Gold:
            return times.gold;
        case Medal::Silver:
            return times.silver;
        case Medal::Bronze:
            return times.bronze;
        case Medal::None:
            break;
    }
    return 0;
}

bool packRow(int packRound) { return packRound >= 1 && packRound <= static_cast<int>(packPars().size()); }

}  // namespace

MedalTicks medalTicks(int parTicks) {
    checkInvariant(parTicks > 0, "medalTicks: par is at least one tick");
    return MedalTicks{parTicks, percentOf(parTicks, goldPercentOfPar), percentOf(parTicks, silverPercentOfPar),
                      percentOf(parTicks, bronzePercentOfPar)};
}

Medal medalFor(int ticks, const MedalTicks& times) {
    if (ticks <= times.author) return Medal::Author;
    if (ticks <= times.gold) return Medal::Gold;
    if (ticks <= times.silver) return Medal::Silver;
    if (ticks <= times.bronze) return Medal::Bronze;
    return Medal::None;
}

const char* medalName(Medal medal) {
    switch (medal) {
        case Medal::Author:
            return "author";
        case Medal::Gold:
            return "gold";
        case Medal::Silver:
            return "silver";
        case Medal::Bronze:
            return "bronze";
        case Medal::None:
            break;
    }
    return "no medal";
}

MedalTicks packMedalTicks(int packRound) {
    checkInvariant(packRow(packRound), "packMedalTicks: a pack row from 1 to 10");
    return medalTicks(packPars()[static_cast<std::size_t>(packRound - 1)].ticks);
}

std::optional<Medal> packMedal(int packRound, int ticks, int difficulty) {
    if (!packRow(packRound) || difficulty != defaultDifficulty) return std::nullopt;
    return medalFor(ticks, packMedalTicks(packRound));
}

std::string medalTimesText(const MedalTicks& times) {
    return fmt::format("gold {} s, silver {} s, bronze {} s (author {} s)", tickSecondsText(times.gold),
                       tickSecondsText(times.silver), tickSecondsText(times.bronze), tickSecondsText(times.author));
}

std::string medalProgressText(int packRound, const std::optional<int>& bestTicks) {
    const MedalTicks times = packMedalTicks(packRound);
    const Medal medal = bestTicks ? medalFor(*bestTicks, times) : Medal::None;
    if (medal == Medal::Author) return "Medal: author";
    const auto next = static_cast<Medal>(static_cast<int>(medal) + 1);
    return fmt::format("Medal: {} ({} at {} s)", medal == Medal::None ? "none yet" : medalName(medal), medalName(next),
                       tickSecondsText(slowestTicksFor(times, next)));
}

std::string newMedalLine(int packRound, Medal medal) {
    checkInvariant(medal != Medal::None, "newMedalLine: a medal was earned");
    std::string name = medalName(medal);
    const std::string capital = static_cast<char>(name[0] - 'a' + 'A') + name.substr(1);
    return fmt::format("{} medal on pack round {} ({} is {} s or better)", capital, packRound, name,
                       tickSecondsText(slowestTicksFor(packMedalTicks(packRound), medal)));
}

}  // namespace sandbox
