#include "progress_window.h"

#include "chart_palette.h"
#include "history_stats.h"
#include "medals.h"
#include "seconds_text.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

namespace sandbox {

namespace {

constexpr float chartHeightPixels = 150.0f;
constexpr float coachChartHeightPixels = 280.0f;
const ImVec2 firstUseSize = {560.0f, 640.0f};
// First shown folded in the top left corner, clear of the host's windows; a click unfolds it.
const ImVec2 firstUsePosition = {8.0f, 8.0f};
constexpr float windowOpacity = 0.96f;

ImU32 imguiColour(std::uint32_t rgb) {
    const ChartRgb channels = chartRgb(rgb);
    return IM_COL32(channels.red, channels.green, channels.blue, 255);
}

// A line through the points; `dashed`: every other piece left out (par's lines in the coaching
// chart, one piece a tick).
void polyline(ImDrawList* list, const std::vector<ChartPoint>& points, ImVec2 offset, std::uint32_t rgb, float width,
              bool dashed = false) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (dashed && i % 2 == 0) continue;
        list->AddLine(ImVec2(offset.x + points[i - 1].x, offset.y + points[i - 1].y),
                      ImVec2(offset.x + points[i].x, offset.y + points[i].y), imguiColour(rgb), width);
    }
    if (points.size() == 1) {
        list->AddCircleFilled(ImVec2(offset.x + points[0].x, offset.y + points[0].y), 2.0f, imguiColour(rgb));
    }
}

// A round of the list: "Round 12: pack round 2, 0.51 s".
std::string roundText(const RoundTime& round) {
    const std::string what = round.packRound > 0 ? fmt::format("pack round {}", round.packRound) : "random round";
    return fmt::format("Round {}: {}, {} s", round.id, what, tickSecondsText(round.ticks));
}

// Words in the colours of the lines they name, on one line.
void legend(std::span<const LegendEntry> words) {
    bool first = true;
    for (const auto& [word, colour] : words) {
        if (!first) ImGui::SameLine();
        first = false;
        ImGui::TextColored(ImColor(imguiColour(colour)), "%s", word);
    }
}

void drawCoachChart(const CoachChartLayout& layout, ImVec2 origin) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (const ChartArea& plot : {layout.inputsPlot, layout.anglesPlot}) {
        list->AddRectFilled(ImVec2(origin.x + plot.x, origin.y + plot.y),
                            ImVec2(origin.x + plot.x + plot.width, origin.y + plot.y + plot.height),
                            imguiColour(chartBackgroundColour));
    }
    const ChartArea& in = layout.inputsPlot;
    const ChartArea& at = layout.anglesPlot;
    list->AddLine(ImVec2(origin.x + in.x, origin.y + layout.inputsZeroY),
                  ImVec2(origin.x + in.x + in.width, origin.y + layout.inputsZeroY), imguiColour(chartGridColour));
    list->AddLine(ImVec2(origin.x + at.x, origin.y + layout.marginY),
                  ImVec2(origin.x + at.x + at.width, origin.y + layout.marginY), imguiColour(coachMarginColour));
    for (const std::vector<CoachSeries>* lines : {&layout.inputs, &layout.angles}) {
        for (const CoachSeries& series : *lines) polyline(list, series.points, origin, series.colour, 1.5f, series.par);
    }
    for (const ChartLabel& label : layout.labels) {
        list->AddText(ImVec2(origin.x + label.at.x, origin.y + label.at.y), imguiColour(chartTextColour),
                      label.text.c_str());
    }
}

}  // namespace

ProgressWindow::ProgressWindow(Sandbox& sandbox, const std::filesystem::path& history, PlaybackCommand* playback)
    : sandbox_(sandbox),
      playback_(playback),
      seenGapMs_(sessionGapMs(sandbox.host().console())),
      model_(history, seenGapMs_),
      coaching_(history) {}

void ProgressWindow::pickRound(std::int64_t id) {
    const std::deque<RoundTime>& recent = model_.recentRounds();
    followNewest_ = recent.empty() || id == recent.back().id;
    coaching_.pick(id);
}

void ProgressWindow::copyCode() {
    const std::optional<std::string>& code = coaching_.runCode();
    if (!code) return;
    ImGui::SetClipboardText(code->c_str());
    sandbox_.host().console().log(
        fmt::format("Copied round {}'s run code to the clipboard ({} characters)", coaching_.shown(), code->size()));
}

float ProgressWindow::summaryWidth() const {
    const ImGuiStyle& style = ImGui::GetStyle();
    float widest = 0.0f;
    for (const std::string& line : model_.summary().lines)
        widest = std::max(widest, ImGui::CalcTextSize(line.c_str()).x);
    return widest + 2.0f * style.WindowPadding.x + style.ScrollbarSize;
}

const std::string& ProgressWindow::medalText(int packRound) {
    const std::optional<int> best = model_.bestTicksAtPar(packRound);
    MedalText& cached = medalTexts_[packRound];
    if (cached.text.empty() || cached.bestTicks != best) cached = MedalText{best, medalProgressText(packRound, best)};
    return cached.text;
}

void ProgressWindow::drawPractiseMark(int packRound) {
    for (const PractiseRow& row : model_.practise()) {
        if (row.packRound != packRound) continue;
        if (playback_) ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Text, imguiColour(chartNoticeColour));
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(practiseLine(row).c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    }
}

void ProgressWindow::drawCoaching(float width) {
    const std::deque<RoundTime>& recent = model_.recentRounds();
    if (followNewest_ && !recent.empty() && recent.back().id != coaching_.picked()) coaching_.pick(recent.back().id);
    coaching_.update();
    ImGui::Separator();
    ImGui::TextUnformatted("Your newest rounds: pick one to set it against par");
    for (auto round = recent.rbegin(); round != recent.rend(); ++round) {
        ImGui::PushID(static_cast<int>(round->id));
        if (ImGui::Selectable(roundText(*round).c_str(), round->id == coaching_.picked())) pickRound(round->id);
        ImGui::PopID();
    }
    if (coaching_.runCode()) {
        if (ImGui::Button("Copy code")) copyCode();
        ImGui::SameLine();
        ImGui::TextDisabled("round %lld as a run code, to share or race (sandbox_ghost run)",
                            static_cast<long long>(coaching_.shown()));
    }
    if (coaching_.coached()) {
        ImGui::Separator();
        legend(coachLegend);
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        ImGui::Dummy(ImVec2(width, coachChartHeightPixels));
        if (ImGui::IsItemVisible()) drawCoachChart(coaching_.layout(width, coachChartHeightPixels), origin);
        ImGui::PushTextWrapPos(0.0f);
        for (const std::string& line : coaching_.lines()) ImGui::TextUnformatted(line.c_str());
        ImGui::PopTextWrapPos();
    } else if (!coaching_.problem().empty()) {
        ImGui::TextWrapped("%s", coaching_.problem().c_str());
    } else if (coaching_.busy()) {
        ImGui::Text("Coaching round %lld ...", static_cast<long long>(coaching_.picked()));
    }
}

void ProgressWindow::drawChart(const ChartModel& chart, float width) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, chartHeightPixels));
    if (!ImGui::IsItemVisible()) return;
    CachedLayout& cached = layouts_[chart.packRound];
    if (cached.width != width || cached.height != chartHeightPixels || cached.attempts != chart.seconds.size()) {
        cached.layout = layoutChart(chart, ChartArea{0.0f, 0.0f, width, chartHeightPixels});
        cached.width = width;
        cached.height = chartHeightPixels;
        cached.attempts = chart.seconds.size();
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ChartLayout& layout = cached.layout;
    const ImVec2 plotMin(origin.x + layout.plot.x, origin.y + layout.plot.y);
    const ImVec2 plotMax(plotMin.x + layout.plot.width, plotMin.y + layout.plot.height);
    list->AddRectFilled(plotMin, plotMax, imguiColour(chartBackgroundColour));
    for (float y : layout.gridY) {
        list->AddLine(ImVec2(plotMin.x, origin.y + y), ImVec2(plotMax.x, origin.y + y), imguiColour(chartGridColour));
    }
    polyline(list, layout.attempts, origin, chartAttemptColour, 1.0f);
    polyline(list, layout.bestSoFar, origin, chartBestColour, 2.0f);
    if (layout.parY) {
        list->AddLine(ImVec2(plotMin.x, origin.y + *layout.parY), ImVec2(plotMax.x, origin.y + *layout.parY),
                      imguiColour(chartParColour), 1.5f);
    }
    for (const ChartLabel& label : layout.labels) {
        list->AddText(ImVec2(origin.x + label.at.x, origin.y + label.at.y), imguiColour(chartTextColour),
                      label.text.c_str());
    }
}

void ProgressWindow::draw() {
    if (const std::int64_t gapMs = sessionGapMs(sandbox_.host().console()); gapMs != seenGapMs_) {
        seenGapMs_ = gapMs;
        model_.setSessionGap(gapMs);
    }
    model_.update();
    ImGui::SetNextWindowSize(firstUseSize, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(firstUsePosition, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowCollapsed(true, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(windowOpacity);
    // As wide as the summary's lines, within the view; what is below them wraps.
    const float widest = std::min(summaryWidth(), ImGui::GetIO().DisplaySize.x - 2.0f * firstUsePosition.x);
    ImGui::SetNextWindowSizeConstraints(ImVec2(std::max(widest, 0.0f), 0.0f), ImVec2(FLT_MAX, FLT_MAX));
    if (!ImGui::Begin("Progress")) {
        ImGui::End();
        return;
    }
    if (!model_.loaded()) {
        if (model_.problem().empty()) {
            ImGui::Text("Reading the history: %lld rounds so far", static_cast<long long>(model_.roundsRead()));
        } else {
            ImGui::TextUnformatted(model_.problem().c_str());
        }
        ImGui::End();
        return;
    }
    const SessionSummary& summary = model_.summary();
    for (std::size_t i = 0; i < summary.lines.size(); ++i) {
        const bool notice = summary.fallingOff && i + 1 == summary.lines.size();
        if (notice) ImGui::PushStyleColor(ImGuiCol_Text, imguiColour(chartNoticeColour));
        ImGui::TextUnformatted(summary.lines[i].c_str());
        if (notice) ImGui::PopStyleColor();
    }
    legend(progressLegend);
    ImGui::Separator();
    const float width = std::max(120.0f, ImGui::GetContentRegionAvail().x);
    for (const ChartModel& chart : model_.charts()) {
        ImGui::PushID(chart.packRound);
        drawChart(chart, width);
        if (playback_) {
            const bool busy = playback_->active();
            if (busy) ImGui::BeginDisabled();
            if (ImGui::Button("Watch best run")) {
                // A playback that cannot start has said why on the console.
                static_cast<void>(playback_->request(chart.bestRoundId));
            }
            if (busy) ImGui::EndDisabled();
        }
        if (playback_) ImGui::SameLine();
        ImGui::TextUnformatted(medalText(chart.packRound).c_str());
        drawPractiseMark(chart.packRound);
        ImGui::PopID();
    }
    drawCoaching(width);
    ImGui::End();
}

}  // namespace sandbox
