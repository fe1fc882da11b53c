#include "progress_report.h"

#include "chart_palette.h"
#include "coach_chart.h"
#include "playable_round.h"
#include "progress_chart.h"

#include "path_text.h"
#include "replacing_file.h"

#include <cairo.h>
#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace sandbox {

namespace {

constexpr int reportWidth = 1200;
constexpr int chartColumns = 2;
constexpr int chartHeight = 210;
constexpr int headerHeight = 110;
constexpr int marginPixels = 16;
constexpr double fontSize = 12.0;
constexpr double titleFontSize = 20.0;
// A pack row's best run against par: its title line and its chart.
constexpr int coachPageHeight = 300;
constexpr double coachTitleHeight = 22.0;

void colour(cairo_t* cr, std::uint32_t rgb) {
    const ChartRgb channels = chartRgb(rgb);
    cairo_set_source_rgb(cr, channels.red / 255.0, channels.green / 255.0, channels.blue / 255.0);
}

// cairo takes double precision; the chart's layout is in floats.
void moveTo(cairo_t* cr, float x, float y) { cairo_move_to(cr, static_cast<double>(x), static_cast<double>(y)); }
void lineTo(cairo_t* cr, float x, float y) { cairo_line_to(cr, static_cast<double>(x), static_cast<double>(y)); }

void text(cairo_t* cr, double x, double top, const std::string& line) {
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    cairo_move_to(cr, x, top + extents.ascent);
    cairo_show_text(cr, line.c_str());
}

void polyline(cairo_t* cr, const std::vector<ChartPoint>& points, std::uint32_t rgb, double width) {
    if (points.empty()) return;
    colour(cr, rgb);
    cairo_set_line_width(cr, width);
    moveTo(cr, points.front().x, points.front().y);
    for (const ChartPoint& point : points) lineTo(cr, point.x, point.y);
    if (points.size() == 1) {
        cairo_line_to(cr, static_cast<double>(points.front().x) + 1.0, static_cast<double>(points.front().y));
    }
    cairo_stroke(cr);
}

// A plot's background.
void drawPlot(cairo_t* cr, const ChartArea& plot) {
    colour(cr, chartBackgroundColour);
    cairo_rectangle(cr, static_cast<double>(plot.x), static_cast<double>(plot.y), static_cast<double>(plot.width),
                    static_cast<double>(plot.height));
    cairo_fill(cr);
}

void drawChart(cairo_t* cr, const ChartModel& chart, ChartArea area) {
    const ChartLayout layout = layoutChart(chart, area);
    const ChartArea& plot = layout.plot;
    drawPlot(cr, plot);
    colour(cr, chartGridColour);
    cairo_set_line_width(cr, 1.0);
    for (float y : layout.gridY) {
        cairo_move_to(cr, static_cast<double>(plot.x), static_cast<double>(y) + 0.5);
        cairo_line_to(cr, static_cast<double>(plot.x + plot.width), static_cast<double>(y) + 0.5);
    }
    cairo_stroke(cr);
    polyline(cr, layout.attempts, chartAttemptColour, 1.2);
    polyline(cr, layout.bestSoFar, chartBestColour, 2.0);
    if (layout.parY) polyline(cr, {{plot.x, *layout.parY}, {plot.x + plot.width, *layout.parY}}, chartParColour, 1.5);
    colour(cr, chartTextColour);
    for (const ChartLabel& label : layout.labels)
        text(cr, static_cast<double>(label.at.x), static_cast<double>(label.at.y), label.text);
}

void drawSeries(cairo_t* cr, const std::vector<CoachSeries>& lines) {
    for (const CoachSeries& series : lines) {
        const double dashes[] = {5.0, 3.0};
        cairo_set_dash(cr, dashes, series.par ? 2 : 0, 0.0);
        polyline(cr, series.points, series.colour, series.par ? 1.2 : 1.6);
    }
    cairo_set_dash(cr, nullptr, 0, 0.0);
}

void drawCoachChart(cairo_t* cr, const CoachedRound& coached, ChartArea area) {
    const CoachChartLayout layout = layoutCoachChart(coached, area);
    drawPlot(cr, layout.inputsPlot);
    drawPlot(cr, layout.anglesPlot);
    const ChartArea& in = layout.inputsPlot;
    const ChartArea& at = layout.anglesPlot;
    polyline(cr, {{in.x, layout.inputsZeroY}, {in.x + in.width, layout.inputsZeroY}}, chartGridColour, 1.0);
    polyline(cr, {{at.x, layout.marginY}, {at.x + at.width, layout.marginY}}, coachMarginColour, 1.0);
    drawSeries(cr, layout.inputs);
    drawSeries(cr, layout.angles);
    colour(cr, chartTextColour);
    for (const ChartLabel& label : layout.labels)
        text(cr, static_cast<double>(label.at.x), static_cast<double>(label.at.y), label.text);
}

// The best run of every pack row with attempts, played against par; a row whose best row cannot
// be played (damaged) has none.
host::Expected<std::vector<CoachedRound>> bestRuns(HistoryDb& history) {
    const host::Expected<std::vector<PackRowSummary>> rows = packRows(history);
    if (!rows) return tl::unexpected(rows.error());
    std::vector<CoachedRound> runs;
    for (const PackRowSummary& row : *rows) {
        PlayableRound best = readPlayableRound(history, row.bestRoundId);
        if (!best.round) continue;
        if (std::optional<CoachedRound> coached = coachRecord(std::move(*best.round)))
            runs.push_back(std::move(*coached));
    }
    return runs;
}

// What the report shows, read from the history.
struct ReportContents {
    std::vector<ChartModel> charts;
    SessionSummary summary;
    std::vector<CoachedRound> best;
};

// The report's contents, or the line that says the history cannot be read.
host::Expected<ReportContents> readContents(HistoryDb& history, std::int64_t sessionGapMs) {
    const auto unread = [&history](const std::string& reason) {
        return host::failure(fmt::format("cannot read {}: {}", utf8Text(history.path()), reason));
    };
    host::Expected<std::vector<RoundTime>> times = packTimes(history);
    host::Expected<std::vector<RoundTime>> lastSession = recentSessionsTimeline(history, sessionGapMs, 1);
    for (host::Expected<std::vector<RoundTime>>* read : {&times, &lastSession}) {
        if (!*read) return unread(read->error().message);
    }
    host::Expected<std::vector<CoachedRound>> best = bestRuns(history);
    if (!best) return unread(best.error().message);
    return ReportContents{buildCharts(*times), summarise(splitSessions(*lastSession, sessionGapMs)), std::move(*best)};
}

// The title, the session's summary and the legend of the progress charts' lines.
void drawHeader(cairo_t* cr, const SessionSummary& summary) {
    colour(cr, reportPageColour);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, titleFontSize);
    colour(cr, chartTextColour);
    text(cr, marginPixels, marginPixels, "Quelmara progress");
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, fontSize);
    double y = marginPixels + 30.0;
    for (std::size_t i = 0; i < summary.lines.size(); ++i) {
        colour(cr, summary.fallingOff && i + 1 == summary.lines.size() ? chartNoticeColour : chartTextColour);
        text(cr, marginPixels, y, summary.lines[i]);
        y += 16.0;
    }
    // The legend: each line's colour and what it shows.
    double x = marginPixels;
    const double legendY = headerHeight - 26.0;
    for (const auto& [name, rgb] : progressLegend) {
        polyline(cr,
                 {{static_cast<float>(x), static_cast<float>(legendY + 7.0)},
                  {static_cast<float>(x + 24.0), static_cast<float>(legendY + 7.0)}},
                 rgb, 2.0);
        colour(cr, chartTextColour);
        text(cr, x + 30.0, legendY, name);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, name, &extents);
        x += 30.0 + extents.x_advance + 24.0;
    }
}

// The progress charts, `chartColumns` to a row below the header.
void drawCharts(cairo_t* cr, const std::vector<ChartModel>& charts) {
    const double columnWidth = (reportWidth - marginPixels) / static_cast<double>(chartColumns);
    for (std::size_t i = 0; i < charts.size(); ++i) {
        const ChartArea area{static_cast<float>(marginPixels + columnWidth * static_cast<double>(i % chartColumns)),
                             static_cast<float>(headerHeight + chartHeight * static_cast<int>(i / chartColumns)),
                             static_cast<float>(columnWidth - marginPixels), static_cast<float>(chartHeight - 14)};
        drawChart(cr, charts[i], area);
    }
}

// Each pack row's best run against par, one page of its own from `top` down.
void drawBestRuns(cairo_t* cr, const std::vector<CoachedRound>& best, int top) {
    for (std::size_t i = 0; i < best.size(); ++i) {
        const CoachedRound& coached = best[i];
        const double pageTop = top + static_cast<double>(i) * coachPageHeight;
        colour(cr, chartTextColour);
        text(cr, marginPixels, pageTop,
             fmt::format("pack round {}: best run (round {}, {} ticks) against par ({} ticks)",
                         coached.record.packRound, coached.record.id, coached.record.ticks, coached.par.ticks));
        const ChartArea area{static_cast<float>(marginPixels), static_cast<float>(pageTop + coachTitleHeight),
                             static_cast<float>(reportWidth - 2 * marginPixels),
                             static_cast<float>(coachPageHeight - coachTitleHeight - marginPixels)};
        drawCoachChart(cr, coached, area);
    }
}

// The report drawn and encoded as a PNG in memory, or cairo's reason it cannot be.
host::Expected<std::string> drawReportPng(const ReportContents& contents) {
    const int rows = std::max(1, (static_cast<int>(contents.charts.size()) + chartColumns - 1) / chartColumns);
    const int chartsBottom = headerHeight + rows * chartHeight;
    const int height = chartsBottom + static_cast<int>(contents.best.size()) * coachPageHeight + marginPixels;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, reportWidth, height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
    drawHeader(context.get(), contents.summary);
    drawCharts(context.get(), contents.charts);
    drawBestRuns(context.get(), contents.best, chartsBottom);
    cairo_surface_flush(surface.get());
    std::string png;
    auto append = [](void* target, const unsigned char* data, unsigned int size) {
        static_cast<std::string*>(target)->append(reinterpret_cast<const char*>(data), size);
        return CAIRO_STATUS_SUCCESS;
    };
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), append, &png);
    if (status != CAIRO_STATUS_SUCCESS) return host::failure(cairo_status_to_string(status));
    return png;
}

}  // namespace

host::Expected<> writeReport(HistoryDb& history, std::int64_t sessionGapMs, const std::filesystem::path& path) {
    const auto unwritten = [&path](const std::string& reason) {
        return host::failure(fmt::format("cannot write the report {}: {}", utf8Text(path), reason));
    };
    host::Expected<ReportContents> contents = readContents(history, sessionGapMs);
    if (!contents) return host::failure(std::move(contents.error().message));
    // Encoded in memory, then put in place whole.
    const host::Expected<std::string> png = drawReportPng(*contents);
    if (!png) return unwritten(png.error().message);
    if (host::Expected<> written = host::replaceFile(path, *png); !written) return unwritten(written.error().message);
    return {};
}

}  // namespace sandbox
