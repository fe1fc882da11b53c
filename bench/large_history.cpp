#include "large_history.h"

#include "console_names.h"
#include "history_db.h"
#include "round_record.h"
#include "training_state.h"

#include <fmt/format.h>

#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace bench {

namespace {

// Ticks of a round: a second on the whole, from half a second to one and a half.
constexpr int roundTicks = TICKS_PER_SECOND;
// Rounds stored per transaction while a history is made.
constexpr int roundsPerTransaction = 100000;

std::filesystem::path make(int rounds) {
    std::filesystem::path made = benchFolder() / fmt::format("large-{}.sqlite", rounds);
    fresh(made);
    auto history = sandbox::HistoryDb::open(made, say);
    if (!history) return {};  // open has said why
    std::mt19937 draws(7);
    std::uniform_int_distribution<int> ticks(roundTicks / 2, roundTicks * 3 / 2);
    std::vector<sandbox::RoundRecord> records;
    std::vector<std::uint8_t> inputs;
    for (int t = 0; t < ticks.max(); ++t) sandbox::appendInput(inputs, sandbox::AirInput{0.5, -1.0, 0.0});
    std::int64_t at = 1'700'000'000'000;
    for (int i = 0; i < rounds; ++i) {
        sandbox::RoundRecord r;
        at += i % 200 == 0 ? 3'600'000 : 3'000;
        r.endedAtMs = at;
        r.packRound = i % 10 + 1;
        r.ticks = ticks(draws);
        r.steeredBy = static_cast<std::uint8_t>(sandbox::Steerer::Keyboard);
        r.difficulty = defaultDifficulty;
        // As the writer stores a round, its inputs a tick's for every tick (sound_row.h).
        r.inputs.assign(inputs.begin(), inputs.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r.ticks) *
                                                                                     sandbox::inputBytesPerTick));
        records.push_back(std::move(r));
        if (records.size() == roundsPerTransaction || i + 1 == rounds) {
            if (!history->addAll(records)) {
                say("History: the large history's rounds cannot be stored");
                return {};
            }
            records.clear();
        }
    }
    return made;
}

}  // namespace

std::filesystem::path benchFolder() {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelmara-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

void fresh(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    for (const char* suffix : sandbox::historyCompanionSuffixes) std::filesystem::remove(path.string() + suffix);
}

void say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

const std::filesystem::path& largeHistory(int rounds) {
    static std::map<int, std::filesystem::path> made;
    auto found = made.find(rounds);
    if (found == made.end()) found = made.emplace(rounds, make(rounds)).first;
    return found->second;
}

}  // namespace bench
