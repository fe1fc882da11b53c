#include "history_stats.h"

#include "par.h"

#include "seconds_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

namespace sandbox {

namespace {

constexpr std::int64_t msPerMinute = std::int64_t{60} * 1000;
constexpr std::size_t sessionsShown = 5;

enum class Clock {
    Local,
    Utc
};

std::string timeText(std::int64_t ms, const char* format, Clock clock) {
    const std::time_t time = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
#if defined(_WIN32)
    if (clock == Clock::Local)
        localtime_s(&parts, &time);
    else
        gmtime_s(&parts, &time);
#else
    if (clock == Clock::Local)
        localtime_r(&time, &parts);
    else
        gmtime_r(&time, &parts);
#endif
    char text[64] = {};
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

std::string utcText(std::int64_t ms) {
    return fmt::format("{}.{:03}Z", timeText(ms, "%Y-%m-%dT%H:%M:%S", Clock::Utc), ms % 1000);
}

}  // namespace

void registerSessionGap(host::CommandOwner& owner) {
    owner.addVariable(host::VariableDefinition{sessionGapVariable, std::to_string(defaultSessionGapMinutes),
                                               "Minutes without a round after which a new practice session starts",
                                               true, true, 1.0f, true, 24.0f * 60.0f, true});
}

std::int64_t sessionGapMs(host::Console& console) {
    const pluginsdk::ObjectId id = console.find(sessionGapVariable);
    const int minutes = id ? console.intValue(id) : defaultSessionGapMinutes;
    return std::max(1, minutes) * msPerMinute;
}

std::vector<PracticeSession> splitSessions(const std::vector<RoundTime>& rounds, std::int64_t gapMs) {
    std::vector<PracticeSession> sessions;
    for (const RoundTime& round : rounds) {
        if (sessions.empty() || round.endedAtMs - sessions.back().endMs > gapMs) {
            sessions.push_back(PracticeSession{round.endedAtMs, round.endedAtMs, {}});
        }
        sessions.back().endMs = round.endedAtMs;
        sessions.back().ticks.push_back(round.ticks);
    }
    return sessions;
}

double medianTicks(std::vector<int> ticks) {
    if (ticks.empty()) return 0.0;
    const std::size_t middle = ticks.size() / 2;
    std::nth_element(ticks.begin(), ticks.begin() + static_cast<std::ptrdiff_t>(middle), ticks.end());
    const double upper = ticks[middle];
    if (ticks.size() % 2 == 1) return upper;
    const double lower = *std::max_element(ticks.begin(), ticks.begin() + static_cast<std::ptrdiff_t>(middle));
    return (lower + upper) / 2.0;
}

bool fallingOff(const PracticeSession& session) {
    if (session.ticks.size() <= fallingOffRounds) return false;
    return fallingOff(session.ticks.size(), medianTicks(session.ticks), session.ticks);
}

bool fallingOff(std::size_t rounds, double median, std::span<const int> lastTicks) {
    if (rounds <= fallingOffRounds || lastTicks.size() < fallingOffRounds) return false;
    return std::all_of(lastTicks.end() - static_cast<std::ptrdiff_t>(fallingOffRounds), lastTicks.end(),
                       [median](int ticks) { return ticks > median; });
}

std::string sessionLine(const PracticeSession& session) {
    return sessionLine(session.startMs, session.ticks.size(), medianTicks(session.ticks));
}

std::string sessionLine(std::int64_t startMs, std::size_t rounds, double median) {
    return fmt::format("practice session {}: {} rounds, median {} s", timeText(startMs, "%Y-%m-%d %H:%M", Clock::Local),
                       rounds, tickSecondsText(median));
}

std::vector<std::string> statsLines(HistoryDb& history, std::int64_t gapMs) {
    std::vector<std::string> lines;
    for (const PackRowSummary& row : packRows(history)) {
        std::string line =
            fmt::format("pack round {}: {} attempts, best {} s, median of last 10 {} s", row.packRound, row.attempts,
                        tickSecondsText(row.bestTicks), tickSecondsText(medianTicks(row.lastTicks)));
        if (row.packRound >= 1 && row.packRound <= static_cast<int>(packPars().size())) {
            line += fmt::format(", par {} s", tickSecondsText(packParInfo(row.packRound - 1).ticks));
        }
        lines.push_back(std::move(line));
    }
    for (const PracticeSession& session : splitSessions(recentSessionsTimeline(history, gapMs, sessionsShown), gapMs)) {
        lines.push_back(sessionLine(session));
    }
    if (lines.empty()) lines.push_back("no rounds recorded yet");
    return lines;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

bool exportCsv(HistoryDb& history, std::ostream& out) {
    out << "id,ended_at_utc,mode,pack_round,start_pitch,start_yaw,start_roll,target_pitch,target_yaw,target_roll,"
           "ticks,seconds,replay,new_best,steered_by,difficulty\n";
    const bool read = forEachRound(history, [&out](const RoundRecord& r) {
        out << fmt::format("{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}\n", r.id, csvField(utcText(r.endedAtMs)),
                           r.mode, r.packRound, r.start.Pitch, r.start.Yaw, r.start.Roll, r.target.Pitch, r.target.Yaw,
                           r.target.Roll, r.ticks, tickSecondsText(r.ticks), r.replay ? 1 : 0, r.newBest ? 1 : 0,
                           csvField(steererNames(r.steeredBy)), r.difficulty);
    });
    return read && static_cast<bool>(out);
}

}  // namespace sandbox
