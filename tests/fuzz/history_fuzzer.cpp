// Fuzzes the round history as freeplay reads it: the input's bytes are a history file (the seeds
// are small real ones), which is opened for reading, read out as --stats, the CSV export and the
// Progress window's charts and summary would, and whose first and last rounds are played back
// through the real plugin. Nothing may crash, overflow or leak, and a playback always ends.
#include "history_db.h"
#include "history_queries.h"
#include "history_stats.h"
#include "playback_command.h"
#include "progress_chart.h"
#include "sandbox.h"
#include "statement.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr std::int64_t sessionGapMs = std::int64_t{20} * 60 * 1000;
// A playback of a round that passed its checks ends within this many frames once it plays.
constexpr int playbackFrameBound = 4000;

std::filesystem::path historyFile() {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("quelmara-fuzz-history-" + std::to_string(::getpid()) + ".sqlite");
    return file;
}

void removeHistory() {
    std::error_code ignored;
    std::filesystem::remove(historyFile(), ignored);
    for (const char* suffix : sandbox::historyCompanionSuffixes) {
        std::filesystem::remove(historyFile().string() + suffix, ignored);
    }
}

std::int64_t roundId(sandbox::HistoryDb& history, const char* query) {
    sandbox::Statement select(history.connection(), query);
    return select.step() == SQLITE_ROW ? select.integer(0) : 0;
}

void readOut(sandbox::HistoryDb& history) {
    const std::vector<sandbox::RoundTime> noRounds;
    static_cast<void>(sandbox::statsLines(history, sessionGapMs));
    std::size_t csvBytes = 0;
    static_cast<void>(sandbox::exportCsv(history, [&csvBytes](std::string_view piece) { csvBytes += piece.size(); }));
    for (const sandbox::ChartModel& chart : sandbox::buildCharts(sandbox::packTimes(history).value_or(noRounds))) {
        static_cast<void>(sandbox::layoutChart(chart, sandbox::ChartArea{0.0f, 0.0f, 300.0f, 150.0f}));
    }
    static_cast<void>(sandbox::summarise(sandbox::splitSessions(
        sandbox::recentSessionsTimeline(history, sessionGapMs, 1).value_or(noRounds), sessionGapMs)));
}

void playBack(sandbox::Sandbox& box, sandbox::HistoryDb& history, std::int64_t id) {
    if (id < 1) return;
    sandbox::PlaybackCommand playback(box, history, nullptr);
    if (!playback.request(id)) return;
    for (int frame = 0; playback.active(); ++frame) {
        if (frame > playbackFrameBound) std::abort();
        box.runFrame();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    removeHistory();
    std::ofstream(historyFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        const auto history = sandbox::HistoryDb::openForReading(historyFile(), [](const std::string&) {});
        if (history) {
            readOut(*history);
            const std::int64_t first = roundId(*history, "SELECT min(id) FROM rounds");
            const std::int64_t last = roundId(*history, "SELECT max(id) FROM rounds");
            // A sandbox of its own for each input, as the best-times target has: the plugin is
            // unloaded before the input ends, never by the exit's destructors.
            if (first > 0) {
                sandbox::Sandbox box("");
                if (!box.loadPlugin(QUELMARA_PLUGIN_PATH)) std::abort();
                playBack(box, *history, first);
                playBack(box, *history, last);
            }
        }
    }
    removeHistory();
    return 0;
}
