// What the history says about the player: practice sessions, medians, the --stats lines and the
// CSV export. The arithmetic is pure; the rest reads through HistoryDb.
#pragma once

#include "history_queries.h"

#include "command_owner.h"
#include "console.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// The console variable that holds the gap, in minutes, after which a new practice session
// starts; saved in the configuration file.
inline constexpr char sessionGapVariable[] = "sandbox_session_gap_minutes";
inline constexpr int defaultSessionGapMinutes = 20;
// Registers the variable under `owner` (the sandbox's, for the whole run), before the
// configuration file is read.
void registerSessionGap(host::CommandOwner& owner);
// The gap in milliseconds, as the variable holds it now (at least one minute).
std::int64_t sessionGapMs(host::Console& console);

// A run of rounds with no gap longer than the session gap between two of them.
struct PracticeSession {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::vector<int> ticks;  // in the order played
};

// Splits rounds (in the order they ended) into sessions: a gap longer than gapMs starts a new one.
std::vector<PracticeSession> splitSessions(const std::vector<RoundTime>& rounds, std::int64_t gapMs);

// The median of the ticks (the mean of the two middle ones for an even count); 0 for none.
double medianTicks(std::vector<int> ticks);

// Whether the session's last five rounds were each slower than the session's median.
bool fallingOff(const PracticeSession& session);
inline constexpr std::size_t fallingOffRounds = 5;
// The same for a session of `rounds` rounds with that median, whose last rounds (oldest first, at
// least fallingOffRounds of them when it has that many) took `lastTicks`; for a reader that keeps
// the median up to date round by round instead of holding every round.
bool fallingOff(std::size_t rounds, double median, std::span<const int> lastTicks);

// "pack round N: A attempts, best S s, median of last 10 M s, par P s, medal: gold", one line per
// row with attempts (the medal of its best at the default difficulty, where it has one there),
// then the last five sessions ("practice session 2026-12-16 14:05: 12 rounds, median 2.41 s"),
// dates in local time. Rounds that ended at no real date are in no session.
[[nodiscard]] host::Expected<std::vector<std::string>> statsLines(HistoryDb& history, std::int64_t gapMs);
// A session's line, as in statsLines.
std::string sessionLine(const PracticeSession& session);
// The same line from what it says of the session: when it started, its rounds and their median.
std::string sessionLine(std::int64_t startMs, std::size_t rounds, double median);

// Every round, one CSV row each after a header line, handed to `write` a large piece at a time;
// fields are quoted where needed, and a round that ended at no real date has an empty time. The
// value is how many rows no round could come from and were left out (forEachRound's). When the
// history cannot be read to its end, the last piece is not handed over: what was written must
// not be taken for the whole export.
[[nodiscard]] host::Expected<std::int64_t> exportCsv(HistoryDb& history,
                                                     const std::function<void(std::string_view)>& write);
// One CSV field: as it is, or in double quotes (inner quotes doubled) when it holds a comma,
// a quote or a line break.
std::string csvField(const std::string& text);

}  // namespace sandbox
