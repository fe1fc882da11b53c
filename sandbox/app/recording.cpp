// Recording the rounds as they are played, and serving their playbacks.
#include "recording.h"

#include "coach_command.h"
#include "history_db.h"
#include "history_writer.h"
#include "options.h"
#include "playback_command.h"
#include "print_line.h"
#include "sandbox.h"

#include <fmt/format.h>

namespace freeplay {

std::filesystem::path historyPath(const Options& options) {
    if (!options.history.empty()) return options.history;
    return sandbox::defaultHistoryPath().value_or(std::filesystem::path());
}

// Destroyed from the last member up: the playback and the coach before the history they read and
// the writer the playback pauses.
struct Recording::Parts {
    std::unique_ptr<sandbox::HistoryWriter> writer;
    std::unique_ptr<sandbox::HistoryDb> history;
    std::unique_ptr<sandbox::PlaybackCommand> playback;
    std::unique_ptr<sandbox::CoachCommand> coach;
};

Recording::Recording(sandbox::Sandbox& sandbox, const Options& options) : parts_(std::make_unique<Parts>()) {
    if (options.noHistory || options.playPar) return;
    const std::filesystem::path path = historyPath(options);
    if (path.empty()) {
        printLine(fmt::format("History: {}; rounds are not recorded", noDefaultHistory));
        return;
    }
    sandbox::HistoryDb::Recorder recorder = sandbox::HistoryDb::openForRecording(path, printLine);
    if (recorder.locked) {
        printLine(fmt::format("History: another program holds {} locked; rounds wait and are recorded once it is free",
                              path.string()));
    } else if (!recorder.history) {
        return;
    }
    parts_->writer = std::make_unique<sandbox::HistoryWriter>(sandbox, path, std::move(recorder.history));
    parts_->history = sandbox::HistoryDb::openForReading(path, printLine);
    if (!parts_->history) return;
    parts_->playback = std::make_unique<sandbox::PlaybackCommand>(sandbox, *parts_->history, parts_->writer.get());
    parts_->coach = std::make_unique<sandbox::CoachCommand>(sandbox, *parts_->history);
}

Recording::~Recording() = default;

bool Recording::finish() {
    if (parts_->playback) parts_->playback->stop();
    return !parts_->writer || parts_->writer->finish();
}

sandbox::HistoryDb* Recording::history() const { return parts_->history.get(); }
sandbox::PlaybackCommand* Recording::playback() const { return parts_->playback.get(); }

}  // namespace freeplay
