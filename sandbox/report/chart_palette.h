// The charts' colours, as 0xRRGGBB, for the progress charts and the coaching chart alike, as the
// Progress window (Dear ImGui) and the report (cairo) draw them: each colour once, the line or
// text each one is for, and the legends that name the lines in their colours.
//
// Index
//   the colours       red, green, blue, orange, violet, light: the lines and the text
//   the plots         chartBackgroundColour, chartGridColour, reportPageColour
//   progress charts   chartAttemptColour ... chartNoticeColour, progressLegend
//   coaching chart    coachPitchColour ... coachMarginColour, coachLegend
//   ChartRgb          a colour's red, green and blue, 0 to 255
#pragma once

#include <array>
#include <cstdint>

namespace sandbox {

namespace chart_colour {
inline constexpr std::uint32_t red = 0xff6b6b;
inline constexpr std::uint32_t green = 0x7ddf64;
inline constexpr std::uint32_t blue = 0x6fb7ff;
inline constexpr std::uint32_t orange = 0xffb347;
inline constexpr std::uint32_t violet = 0xc39bff;
inline constexpr std::uint32_t light = 0xe6e6e6;
}  // namespace chart_colour

// Behind a plot, its grid lines, and the report's page around its charts.
inline constexpr std::uint32_t chartBackgroundColour = 0x1e2430;
inline constexpr std::uint32_t chartGridColour = 0x3a4458;
inline constexpr std::uint32_t reportPageColour = 0x12161e;

// The progress charts: time per attempt, the best so far, par; their labels, and the summary's
// falling-off notice.
inline constexpr std::uint32_t chartAttemptColour = chart_colour::blue;
inline constexpr std::uint32_t chartBestColour = chart_colour::orange;
inline constexpr std::uint32_t chartParColour = chart_colour::green;
inline constexpr std::uint32_t chartTextColour = chart_colour::light;
inline constexpr std::uint32_t chartNoticeColour = chart_colour::red;

// The coaching chart: one colour per input axis, one per angle, and the margin's line; par's
// lines take the same colours as the round's.
inline constexpr std::uint32_t coachPitchColour = chart_colour::red;
inline constexpr std::uint32_t coachYawColour = chart_colour::green;
inline constexpr std::uint32_t coachRollColour = chart_colour::blue;
inline constexpr std::uint32_t coachNoseColour = chart_colour::orange;
inline constexpr std::uint32_t coachRoofColour = chart_colour::violet;
inline constexpr std::uint32_t coachMarginColour = chart_colour::light;

// A legend's word and the colour of the line it names.
struct LegendEntry {
    const char* word;
    std::uint32_t colour;
};

inline constexpr std::array<LegendEntry, 3> progressLegend = {{
    {"time per attempt", chartAttemptColour},
    {"best so far", chartBestColour},
    {"par", chartParColour},
}};

inline constexpr std::array<LegendEntry, 6> coachLegend = {{
    {"pitch", coachPitchColour},
    {"yaw", coachYawColour},
    {"roll", coachRollColour},
    {"nose error", coachNoseColour},
    {"roof error", coachRoofColour},
    {"margin", coachMarginColour},
}};

struct ChartRgb {
    int red = 0, green = 0, blue = 0;
};

constexpr ChartRgb chartRgb(std::uint32_t rgb) {
    return {static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff), static_cast<int>(rgb & 0xff)};
}

}  // namespace sandbox
