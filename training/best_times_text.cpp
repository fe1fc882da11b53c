/*
 * Converts the best times to comma-separated text and back.
 */
#include "best_times_text.h"

#include <leading_integer.h>

#include <charconv>
#include <cstdint>
#include <optional>

std::string bestTimesToText(const BestTimes& times) {
    std::string text;
    // Twelve characters fit the longest entry, "-2147483648,".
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
        // A last piece without a comma runs to the end; pieceStart then passes text.size() and
        // ends the loop.
        if (comma == std::string_view::npos) comma = text.size();
        const std::string_view piece = text.substr(pieceStart, comma - pieceStart);
        pieceStart = comma + 1;
        // Skipped before entry advances, so ",,300" puts 300 in entry 0.
        if (piece.empty()) continue;
        const std::optional<std::int64_t> value = pluginsdk::leadingInt64OrNone(piece);
        // A rejected piece still uses up its entry: "x,300" sets entry 1.
        if (value && *value >= INT32_MIN && *value <= INT32_MAX) times[entry] = static_cast<std::int32_t>(*value);
        ++entry;
    }
}
