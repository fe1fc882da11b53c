// Medals for a pack row's time, set by its par: author (par's tick or better), then gold, silver
// and bronze at fixed ratios to par. The ratios live here alone (docs/par-and-coaching.md says
// why they are what they are). Par is the default difficulty's, so only a round played at the
// default difficulty earns a medal.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace sandbox {

enum class Medal {
    None,
    Bronze,
    Silver,
    Gold,
    Author
};

// Each medal's time as a percentage of par, times rounded down to whole ticks. Gold leaves room
// for the autopilot (within 109% of par on every pack row) and for a practised player; bronze
// asks for a first try that turns the right way without much hunting.
inline constexpr int goldPercentOfPar = 120;
inline constexpr int silverPercentOfPar = 150;
inline constexpr int bronzePercentOfPar = 200;

// The slowest time, in ticks, that earns each medal.
struct MedalTicks {
    int author = 0;
    int gold = 0;
    int silver = 0;
    int bronze = 0;
};

// The medal times for a par of `parTicks`.
MedalTicks medalTicks(int parTicks);
// The best medal a time of `ticks` earns.
Medal medalFor(int ticks, const MedalTicks& times);
// "author", "gold", "silver", "bronze"; "no medal" for None.
const char* medalName(Medal medal);

// Pack row `packRound`'s (1 to 10) medal times, from its stored par.
MedalTicks packMedalTicks(int packRound);
// The medal a round of pack row `packRound` earns in `ticks` at `difficulty`; nothing for a round
// not of the pack or played at another difficulty than par's.
std::optional<Medal> packMedal(int packRound, int ticks, int difficulty);
// "gold 0.36 s, silver 0.45 s, bronze 0.60 s (author 0.30 s)": a row's medal times.
std::string medalTimesText(const MedalTicks& times);
// What the Progress window says beside a row whose best at the default difficulty is `bestTicks`
// (nothing: none played there): "Medal: silver (gold at 0.42 s)", "Medal: author", "Medal: none
// yet (bronze at 0.70 s)".
std::string medalProgressText(int packRound, const std::optional<int>& bestTicks);
// The line after a round that earned a better medal on its row than the row had:
// "Gold medal on pack round 3 (gold is 0.46 s or better)".
std::string newMedalLine(int packRound, Medal medal);

}  // namespace sandbox
