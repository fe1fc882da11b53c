// A history of made-up rounds for the benchmarks that read one, made in the temporary folder.
#pragma once

#include "history_db.h"
#include "round_record.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace bench {

// Makes a new history at `path` (an old one and its companions removed first) of `rounds`
// rounds, each with `roundTicks` ticks of input: three seconds between rounds, an hour between
// sessions of 200, the pack's rows in turn. False, with a line said, when it cannot be made.
inline bool makeRecordedHistory(const std::filesystem::path& path, int rounds, int roundTicks,
                                const sandbox::HistorySay& say) {
    // Rounds stored per transaction, so that only that many are held in memory at once.
    constexpr int roundsPerBatch = 50'000;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    auto history = sandbox::HistoryDb::open(path, say);
    if (!history) return false;  // open has said why
    std::mt19937 draws(7);
    std::uniform_int_distribution<int> ticks(60, 600);
    std::vector<std::uint8_t> inputs;
    for (int t = 0; t < roundTicks; ++t) sandbox::appendInput(inputs, sandbox::AirInput{0.5, -1.0, 0.0});
    std::int64_t at = 1'700'000'000'000;
    for (int first = 0; first < rounds; first += roundsPerBatch) {
        std::vector<sandbox::RoundRecord> records;
        for (int i = first; i < std::min(rounds, first + roundsPerBatch); ++i) {
            sandbox::RoundRecord r;
            at += i % 200 == 0 ? 3'600'000 : 3'000;
            r.endedAtMs = at;
            r.packRound = i % 10 + 1;
            r.ticks = ticks(draws);
            r.steeredBy = static_cast<std::uint8_t>(sandbox::Steerer::Keyboard);
            r.inputs = inputs;
            records.push_back(std::move(r));
        }
        if (!history->addAll(records)) {
            say("History: the benchmark's rounds cannot be stored in " + path.string());
            return false;
        }
    }
    return true;
}

}  // namespace bench
