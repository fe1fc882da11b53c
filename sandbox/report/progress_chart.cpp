#include "progress_chart.h"

#include "par.h"

#include "seconds_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace sandbox {

namespace {

constexpr float labelWidthPixels = 44.0f;
constexpr float titleHeightPixels = 18.0f;
constexpr float bottomPixels = 16.0f;
constexpr int gridSteps = 4;

// A round number of seconds at or above the value: 1, 2 or 5 times a power of ten.
float niceCeiling(float value) {
    if (!(value > 0.0f)) return 1.0f;
    const float power = std::pow(10.0f, std::floor(std::log10(value)));
    for (float step : {1.0f, 2.0f, 5.0f, 10.0f}) {
        if (value <= step * power) return step * power;
    }
    return 10.0f * power;
}

}  // namespace

std::vector<ChartModel> buildCharts(const std::vector<RoundTime>& packTimes) {
    std::vector<ChartModel> charts;
    for (const RoundTime& round : packTimes) {
        if (charts.empty() || charts.back().packRound != round.packRound) charts.push_back(emptyChart(round.packRound));
        appendAttempt(charts.back(), round);
    }
    return charts;
}

ChartModel emptyChart(int packRound) {
    ChartModel chart;
    chart.packRound = packRound;
    if (packRound >= 1 && packRound <= static_cast<int>(packPars().size())) {
        chart.parSeconds = ticksInSeconds(packParInfo(packRound - 1).ticks);
    }
    return chart;
}

void appendAttempt(ChartModel& chart, const RoundTime& round) {
    if (chart.seconds.empty()) {
        chart.bestTicks = round.ticks;
        chart.slowestTicks = round.ticks;
        chart.bestRoundId = round.id;
    } else if (round.ticks < chart.bestTicks) {
        chart.bestTicks = round.ticks;
        chart.bestRoundId = round.id;
    }
    chart.slowestTicks = std::max(chart.slowestTicks, round.ticks);
    chart.seconds.push_back(ticksInSeconds(round.ticks));
    chart.bestSoFar.push_back(ticksInSeconds(chart.bestTicks));
    // Seconds grow with ticks, so the slowest attempt in seconds is the slowest in ticks.
    float highest = ticksInSeconds(chart.slowestTicks);
    if (chart.parSeconds) highest = std::max(highest, *chart.parSeconds);
    chart.axisMaxSeconds = niceCeiling(highest);
}

ChartLayout layoutChart(const ChartModel& chart, ChartArea area) {
    ChartLayout layout;
    layout.plot = ChartArea{area.x + labelWidthPixels, area.y + titleHeightPixels,
                            std::max(1.0f, area.width - labelWidthPixels - 4.0f),
                            std::max(1.0f, area.height - titleHeightPixels - bottomPixels)};
    const ChartArea& plot = layout.plot;
    const std::size_t count = chart.seconds.size();
    const float best = chart.bestSoFar.empty() ? 0.0f : chart.bestSoFar.back();
    layout.labels.push_back(ChartLabel{{area.x, area.y},
                                       fmt::format("Pack round {}: {} attempts, best {} s", chart.packRound, count,
                                                   secondsText(static_cast<double>(best)))});
    auto yOf = [&](float seconds) {
        return plot.y + plot.height * (1.0f - std::clamp(seconds / chart.axisMaxSeconds, 0.0f, 1.0f));
    };
    for (int step = 0; step <= gridSteps; ++step) {
        const float seconds = chart.axisMaxSeconds * static_cast<float>(step) / gridSteps;
        const float y = yOf(seconds);
        layout.gridY.push_back(y);
        layout.labels.push_back(ChartLabel{{area.x, y - 7.0f}, fmt::format("{:.2f} s", seconds)});
    }
    layout.labels.push_back(ChartLabel{{plot.x, plot.y + plot.height + 2.0f}, "1"});
    layout.labels.push_back(ChartLabel{
        {plot.x + plot.width - 7.0f * static_cast<float>(std::to_string(count).size()), plot.y + plot.height + 2.0f},
        std::to_string(count)});
    if (chart.parSeconds) layout.parY = yOf(*chart.parSeconds);
    if (count == 0) return layout;

    // Attempt i sits at x = i / (count - 1) across; many attempts to a pixel column become the
    // column's lowest and highest time, the best-so-far line its last value.
    const auto columns = static_cast<std::size_t>(std::max(1.0f, plot.width));
    auto xOf = [&](std::size_t i) {
        return count == 1 ? plot.x + plot.width / 2.0f
                          : plot.x + plot.width * static_cast<float>(i) / static_cast<float>(count - 1);
    };
    if (count <= columns * 2) {
        for (std::size_t i = 0; i < count; ++i) {
            layout.attempts.push_back({xOf(i), yOf(chart.seconds[i])});
            layout.bestSoFar.push_back({xOf(i), yOf(chart.bestSoFar[i])});
        }
        return layout;
    }
    std::size_t i = 0;
    for (std::size_t column = 0; column < columns; ++column) {
        const std::size_t end = (column + 1) * count / columns;
        if (i >= end) continue;
        float low = chart.seconds[i], high = chart.seconds[i];
        for (std::size_t j = i; j < end; ++j) {
            low = std::min(low, chart.seconds[j]);
            high = std::max(high, chart.seconds[j]);
        }
        const float x = plot.x + plot.width * (static_cast<float>(column) + 0.5f) / static_cast<float>(columns);
        layout.attempts.push_back({x, yOf(high)});
        layout.attempts.push_back({x, yOf(low)});
        layout.bestSoFar.push_back({x, yOf(chart.bestSoFar[end - 1])});
        i = end;
    }
    return layout;
}

SessionSummary summarise(const std::vector<PracticeSession>& sessions) {
    if (sessions.empty()) return summarise(std::nullopt);
    const PracticeSession& current = sessions.back();
    return summarise(SessionDigest{current.startMs, current.ticks.size(), medianTicks(current.ticks),
                                   *std::min_element(current.ticks.begin(), current.ticks.end()), fallingOff(current)});
}

SessionSummary summarise(const std::optional<SessionDigest>& current) {
    SessionSummary summary;
    if (!current) {
        summary.lines.push_back("No rounds recorded yet.");
        return summary;
    }
    summary.lines.push_back("Current " + sessionLine(current->startMs, current->rounds, current->medianTicks) +
                            ", best " + tickSecondsText(current->bestTicks) + " s");
    summary.fallingOff = current->fallingOff;
    if (summary.fallingOff) {
        summary.lines.push_back(
            fmt::format("Your last {} rounds were each slower than this session's median: time "
                        "for a break?",
                        fallingOffRounds));
    }
    return summary;
}

}  // namespace sandbox
