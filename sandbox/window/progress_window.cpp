#include "progress_window.h"

#include "history_stats.h"

#include <imgui.h>

#include <string>

namespace sandbox {

namespace {

constexpr float chartHeightPixels = 150.0f;
const ImVec2 firstUseSize = {560.0f, 640.0f};
// First shown folded in the top left corner, clear of the host's windows; a click unfolds it.
const ImVec2 firstUsePosition = {8.0f, 8.0f};
constexpr float windowOpacity = 0.96f;

ImU32 imguiColour(std::uint32_t rgb) { return IM_COL32((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, 255); }

void polyline(ImDrawList* list, const std::vector<ChartPoint>& points, ImVec2 offset, std::uint32_t rgb, float width) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        list->AddLine(ImVec2(offset.x + points[i - 1].x, offset.y + points[i - 1].y),
                      ImVec2(offset.x + points[i].x, offset.y + points[i].y), imguiColour(rgb), width);
    }
    if (points.size() == 1) {
        list->AddCircleFilled(ImVec2(offset.x + points[0].x, offset.y + points[0].y), 2.0f, imguiColour(rgb));
    }
}

}  // namespace

ProgressWindow::ProgressWindow(Sandbox& sandbox, HistoryDb& history, ReplayCommand* playback)
    : sandbox_(sandbox), history_(history), playback_(playback) {}

void ProgressWindow::refresh() {
    const std::int64_t changes = history_.changeCount();
    const std::int64_t gapMs = sessionGapMs(sandbox_.host().console());
    if (changes == seenChanges_ && gapMs == seenGapMs_) return;
    seenChanges_ = changes;
    seenGapMs_ = gapMs;
    charts_.clear();
    for (ChartModel& model : buildCharts(packTimes(history_).value))
        charts_.push_back(CachedChart{std::move(model), 0, 0, {}});
    summary_ = summarise(splitSessions(recentSessionsTimeline(history_, gapMs, 1).value, gapMs));
}

void ProgressWindow::drawChart(CachedChart& chart, float width) {
    if (chart.width != width || chart.height != chartHeightPixels) {
        chart.layout = layoutChart(chart.model, ChartArea{0.0f, 0.0f, width, chartHeightPixels});
        chart.width = width;
        chart.height = chartHeightPixels;
    }
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, chartHeightPixels));
    if (!ImGui::IsItemVisible()) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ChartLayout& layout = chart.layout;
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
    refresh();
    ImGui::SetNextWindowSize(firstUseSize, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(firstUsePosition, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowCollapsed(true, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(windowOpacity);
    if (!ImGui::Begin("Progress")) {
        ImGui::End();
        return;
    }
    for (std::size_t i = 0; i < summary_.lines.size(); ++i) {
        const bool notice = summary_.fallingOff && i + 1 == summary_.lines.size();
        if (notice) ImGui::PushStyleColor(ImGuiCol_Text, imguiColour(chartNoticeColour));
        ImGui::TextUnformatted(summary_.lines[i].c_str());
        if (notice) ImGui::PopStyleColor();
    }
    ImGui::TextColored(ImColor(imguiColour(chartAttemptColour)), "time per attempt");
    ImGui::SameLine();
    ImGui::TextColored(ImColor(imguiColour(chartBestColour)), "best so far");
    ImGui::SameLine();
    ImGui::TextColored(ImColor(imguiColour(chartParColour)), "par");
    ImGui::Separator();
    const float width = std::max(120.0f, ImGui::GetContentRegionAvail().x);
    for (CachedChart& chart : charts_) {
        ImGui::PushID(chart.model.packRound);
        drawChart(chart, width);
        if (playback_) {
            const bool busy = playback_->active();
            if (busy) ImGui::BeginDisabled();
            if (ImGui::Button("Watch best run")) {
                // A playback that cannot start has said why on the console.
                static_cast<void>(playback_->request(chart.model.bestRoundId));
            }
            if (busy) ImGui::EndDisabled();
        }
        ImGui::PopID();
    }
    ImGui::End();
}

}  // namespace sandbox
