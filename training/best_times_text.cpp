#include "best_times_text.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The integer a piece begins with, or nothing when it holds none or leaves the 32-bit range.
std::optional<std::int32_t> leadingInteger(std::string_view piece) {
    std::size_t at = 0;
    while (at < piece.size() && isSpace(piece[at])) ++at;
    bool negative = false;
    if (at < piece.size() && (piece[at] == '+' || piece[at] == '-')) {
        negative = piece[at] == '-';
        ++at;
    }
    const std::size_t digitsStart = at;
    while (at < piece.size() && piece[at] >= '0' && piece[at] <= '9') ++at;
    if (at == digitsStart) return std::nullopt;

    std::int64_t magnitude = 0;
    for (std::size_t i = digitsStart; i < at; ++i) {
        magnitude = magnitude * 10 + (piece[i] - '0');
        if (magnitude > std::int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string bestTimesToText(const BestTimes& times) {
    std::string text;
    text.reserve(times.size() * 12);
    for (std::int32_t ticks : times) {
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, ticks);
        text.append(digits, written.ptr);
        text.push_back(',');
    }
    return text;
}

void readBestTimesText(std::string_view text, BestTimes& times) {
    std::size_t entry = 0;
    std::size_t pieceStart = 0;
    while (pieceStart <= text.size() && entry < times.size()) {
        std::size_t comma = text.find(',', pieceStart);
        if (comma == std::string_view::npos) comma = text.size();
        const std::string_view piece = text.substr(pieceStart, comma - pieceStart);
        pieceStart = comma + 1;
        if (piece.empty()) continue;
        if (const auto value = leadingInteger(piece)) times[entry] = *value;
        ++entry;
    }
}
