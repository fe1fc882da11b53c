#include "history_stats.h"

#include "medals.h"
#include "par.h"

#include "seconds_text.h"

#include <fmt/compile.h>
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

constexpr std::int64_t msPerDay = std::int64_t{24} * 60 * msPerMinute;

// The export's end times in ISO 8601, UTC ("2026-12-16T14:05:09.123Z"), nothing for a time
// outside any real date. Rounds come a day after another, so the date's text is worked out once
// a day and the time of day by arithmetic (UTC has no leap seconds in Unix time).
class UtcTimes {
public:
    void append(fmt::memory_buffer& out, std::int64_t ms) {
        if (ms < earliestRoundTimeMs || ms > latestRoundTimeMs) return;
        const std::int64_t day = ms / msPerDay;
        if (day != day_) {
            day_ = day;
            date_ = timeText(day * msPerDay, "%Y-%m-%d", Clock::Utc);
        }
        const std::int64_t inDay = ms % msPerDay;
        fmt::format_to(fmt::appender(out), FMT_COMPILE("{}T{:02}:{:02}:{:02}.{:03}Z"), date_, inDay / 3'600'000,
                       inDay / 60'000 % 60, inDay / 1000 % 60, inDay % 1000);
    }

private:
    std::int64_t day_ = -1;
    std::string date_;
};

// How much of the export is gathered before it goes to the file.
constexpr std::size_t csvChunkBytes = std::size_t{1} << 20;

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

host::Expected<std::vector<std::string>> statsLines(HistoryDb& history, std::int64_t gapMs) {
    std::vector<std::string> lines;
    const host::Expected<std::vector<PackRowSummary>> rows = packRows(history);
    if (!rows) return tl::unexpected(rows.error());
    for (const PackRowSummary& row : *rows) {
        std::string line =
            fmt::format("pack round {}: {} attempts, best {} s, median of last 10 {} s", row.packRound, row.attempts,
                        tickSecondsText(row.bestTicks), tickSecondsText(medianTicks(row.lastTicks)));
        if (row.packRound >= 1 && row.packRound <= static_cast<int>(packPars().size())) {
            line += fmt::format(", par {} s", tickSecondsText(packParInfo(row.packRound - 1).ticks));
            if (row.bestTicksAtPar) {
                line +=
                    fmt::format(", medal: {}", medalName(medalFor(*row.bestTicksAtPar, packMedalTicks(row.packRound))));
            }
        }
        lines.push_back(std::move(line));
    }
    const host::Expected<std::vector<RoundTime>> timeline = recentSessionsTimeline(history, gapMs, sessionsShown);
    if (!timeline) return tl::unexpected(timeline.error());
    for (const PracticeSession& session : splitSessions(*timeline, gapMs)) lines.push_back(sessionLine(session));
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

host::Expected<std::int64_t> exportCsv(HistoryDb& history, const std::function<void(std::string_view)>& write) {
    fmt::memory_buffer text;
    fmt::format_to(fmt::appender(text), "{}",
                   "id,ended_at_utc,mode,pack_round,start_pitch,start_yaw,start_roll,target_pitch,target_yaw,"
                   "target_roll,ticks,seconds,replay,new_best,steered_by,difficulty\n");
    UtcTimes times;
    host::Expected<std::int64_t> read = forEachRound(history, [&text, &times, &write](const RoundRecord& r) {
        fmt::format_to(fmt::appender(text), FMT_COMPILE("{},"), r.id);
        // The time holds no comma, quote or line break: it is a CSV field as it is.
        times.append(text, r.endedAtMs);
        fmt::format_to(fmt::appender(text), FMT_COMPILE(",{},{},{},{},{},{},{},{},{},{},{},{},{},{}\n"), r.mode,
                       r.packRound, r.start.Pitch, r.start.Yaw, r.start.Roll, r.target.Pitch, r.target.Yaw,
                       r.target.Roll, r.ticks, tickSecondsText(r.ticks), r.replay ? 1 : 0, r.newBest ? 1 : 0,
                       csvField(steererNames(r.steeredBy)), r.difficulty);
        if (text.size() >= csvChunkBytes) {
            write(std::string_view(text.data(), text.size()));
            text.clear();
        }
    });
    if (read) write(std::string_view(text.data(), text.size()));
    return read;
}

}  // namespace sandbox
