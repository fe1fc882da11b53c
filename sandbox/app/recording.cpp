// Recording the rounds as they are played, and serving their playbacks.
#include "recording.h"

#include "coach_command.h"
#include "command_owner.h"
#include "history_db.h"
#include "history_writer.h"
#include "medal_notice.h"
#include "options.h"
#include "path_text.h"
#include "playback_command.h"
#include "print_line.h"
#include "run_sharing.h"
#include "sandbox.h"

#include <fmt/format.h>

#include <chrono>
#include <string>
#include <vector>

namespace freeplay {

std::filesystem::path historyPath(const Options& options) {
    if (!options.history.empty()) return options.history;
    return sandbox::defaultHistoryPath().value_or(std::filesystem::path());
}

// Destroyed from the last member up: the playback and the coach before the history they read and
// the writer the playback pauses.
struct Recording::Parts {
    sandbox::Sandbox* sandbox = nullptr;
    std::unique_ptr<sandbox::HistoryWriter> writer;
    std::unique_ptr<sandbox::HistoryDb> history;
    std::unique_ptr<sandbox::PlaybackCommand> playback;
    std::unique_ptr<sandbox::CoachCommand> coach;
    std::unique_ptr<sandbox::ShareCommand> share;
    // Where there is no history to read: the commands that would read it, saying why they cannot.
    std::unique_ptr<host::CommandOwner> unread;
    // The line after a round that earns a new medal on its row.
    std::unique_ptr<MedalNotice> medals;
};

namespace {

// sandbox_replay and sandbox_coach for a run that reads no history: each says, in one line, that
// it needs the history and why there is none, rather than being an unknown command.
std::unique_ptr<host::CommandOwner> commandsWithoutHistory(sandbox::Sandbox& sandbox, const std::string& why) {
    auto commands = std::make_unique<host::CommandOwner>(sandbox.host());
    const struct {
        const char* name;
        const char* needs;
    } needing[] = {{sandbox::playbackCommandName, "playing a round back"},
                   {sandbox::coachCommand, "coaching"},
                   {sandbox::shareRunCommand, "sharing a round"}};
    for (const auto& command : needing) {
        const std::string line =
            fmt::format("{}: {} needs the round history, and {}", command.name, command.needs, why);
        commands->addCommand(command.name, fmt::format("{} ID: not in this run ({})", command.name, why),
                             [&sandbox, line](const std::vector<std::string>&) { sandbox.host().console().log(line); });
    }
    return commands;
}

}  // namespace

Recording::Recording(sandbox::Sandbox& sandbox, const Options& options) : parts_(std::make_unique<Parts>()) {
    parts_->sandbox = &sandbox;
    if (options.playPar) return;
    if (options.noHistory) {
        parts_->unread = commandsWithoutHistory(sandbox, "this run keeps none (--no-history)");
        return;
    }
    const std::filesystem::path path = historyPath(options);
    if (path.empty()) {
        printLine(fmt::format("History: {}; rounds are not recorded", noDefaultHistory));
        parts_->unread = commandsWithoutHistory(sandbox, noDefaultHistory);
        return;
    }
    // Start-up never waits for the history: where another program holds it locked now, the
    // writer opens it on its own thread once rounds are handed over, and the rounds wait for it.
    const auto now = std::chrono::steady_clock::now();
    sandbox::HistoryDb::Recorder recorder = sandbox::HistoryDb::openForRecording(path, printLine, now);
    if (recorder.locked) {
        printLine(fmt::format("History: another program holds {} locked; rounds wait and are recorded once it is free",
                              sandbox::utf8Text(path)));
    } else if (!recorder.history) {
        parts_->unread = commandsWithoutHistory(sandbox, fmt::format("{} cannot be opened", sandbox::utf8Text(path)));
        return;
    }
    parts_->writer = std::make_unique<sandbox::HistoryWriter>(sandbox, path, std::move(recorder.history));
    // The read-outs' connection, had now or not in this run: a history locked at the start
    // cannot be read by the playback and the coach, which say so when asked.
    parts_->history = sandbox::HistoryDb::openForReading(path, printLine, now);
    if (!parts_->history) {
        parts_->unread = commandsWithoutHistory(sandbox, fmt::format("{} cannot be read", sandbox::utf8Text(path)));
        return;
    }
    parts_->playback = std::make_unique<sandbox::PlaybackCommand>(sandbox, *parts_->history, parts_->writer.get());
    parts_->coach = std::make_unique<sandbox::CoachCommand>(sandbox, *parts_->history);
    parts_->share = std::make_unique<sandbox::ShareCommand>(sandbox, *parts_->history);
    parts_->medals = std::make_unique<MedalNotice>(sandbox, *parts_->history);
}

Recording::~Recording() = default;

bool Recording::finish() {
    // What the window's commands left running is said before the exit (a playback read begins,
    // and is stopped at once below).
    parts_->sandbox->takeResults(true);
    if (parts_->playback) parts_->playback->stop();
    return !parts_->writer || parts_->writer->finish();
}

sandbox::HistoryDb* Recording::history() const { return parts_->history.get(); }
sandbox::PlaybackCommand* Recording::playback() const { return parts_->playback.get(); }
sandbox::HistoryWriter* Recording::writer() const { return parts_->writer.get(); }

}  // namespace freeplay
