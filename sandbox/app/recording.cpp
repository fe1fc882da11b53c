// Recording the rounds as they are played, and serving their playbacks.
#include "round_history.h"

#include "history_db.h"
#include "history_writer.h"
#include "options.h"
#include "print_line.h"
#include "replay_command.h"
#include "sandbox.h"

namespace freeplay {

std::filesystem::path historyPath(const Options& options) {
    return options.history.empty() ? sandbox::defaultHistoryPath() : options.history;
}

// Destroyed from the last member up: the writer and the playback before the history they use.
struct Recording::Parts {
    std::unique_ptr<sandbox::HistoryDb> history;
    std::unique_ptr<sandbox::HistoryWriter> writer;
    std::unique_ptr<sandbox::ReplayCommand> playback;
};

Recording::Recording(sandbox::Sandbox& sandbox, const Options& options) : parts_(std::make_unique<Parts>()) {
    if (options.noHistory || options.playPar) return;
    parts_->history = sandbox::HistoryDb::open(historyPath(options), printLine);
    if (!parts_->history) return;
    parts_->writer = std::make_unique<sandbox::HistoryWriter>(sandbox, *parts_->history);
    parts_->playback = std::make_unique<sandbox::ReplayCommand>(sandbox, *parts_->history, parts_->writer.get());
}

Recording::~Recording() = default;

bool Recording::finish() {
    if (parts_->playback) parts_->playback->stop();
    if (parts_->writer) parts_->writer->flush();
    return true;
}

sandbox::HistoryDb* Recording::history() const { return parts_->history.get(); }
sandbox::ReplayCommand* Recording::playback() const { return parts_->playback.get(); }

}  // namespace freeplay
