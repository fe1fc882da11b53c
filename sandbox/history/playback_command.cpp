#include "playback_command.h"

#include "console_names.h"
#include "entropy_tap.h"

#include "playable_round.h"
#include "random_draws.h"
#include "round_replay.h"

#include "path_text.h"
#include "plugin_library.h"
#include "seconds_text.h"
#include "training_state.h"

#include <fmt/format.h>

#include <charconv>
#include <set>

namespace sandbox {

namespace {

// The autopilot gets this long for each round it wins on the way.
constexpr int fastForwardTicksPerRound = TICKS_PER_SECOND * 60;

constexpr char stopWord[] = "stop";

}  // namespace

PlaybackCommand::PlaybackCommand(Sandbox& sandbox, HistoryDb& history, HistoryWriter* writer)
    : sandbox_(sandbox),
      history_(history),
      writer_(writer),
      read_(std::make_shared<Read>()),
      commands_(sandbox.host()) {
    job_.setPriority(WorkerPriority::Background);  // only the window leaves it running, and no frame waits
    sandbox_.addRoundListener(this);
    sandbox_.addPendingResults(this);
    commands_.addCommand(playbackCommandName,
                         "sandbox_replay ID | sandbox_replay stop: plays a recorded round back, or stops it",
                         [this](const std::vector<std::string>& words) {
                             if (words.size() == 2 && words[1] == stopWord) {
                                 if (!stop()) say("sandbox_replay: no round is being played back");
                                 return;
                             }
                             std::int64_t id = 0;
                             const char* end = words.size() == 2 ? words[1].data() + words[1].size() : nullptr;
                             if (!end || std::from_chars(words[1].data(), end, id).ptr != end || id < 1) {
                                 return say("sandbox_replay: usage: sandbox_replay ID, the number of a recorded round");
                             }
                             // A request that cannot be served has said why on the console.
                             static_cast<void>(request(id));
                         });
}

PlaybackCommand::~PlaybackCommand() {
    sandbox_.removePendingResults(this);
    sandbox_.removeRoundListener(this);
}

void PlaybackCommand::say(const std::string& line) { sandbox_.host().console().log(line); }

bool PlaybackCommand::request(std::int64_t id) {
    if (active()) {
        say("sandbox_replay: a round is being played back already");
        return false;
    }
    if (!sandbox_.waitsForResults()) {
        state_ = State::Preparing;
        id_ = id;
        readFor_ = ++requests_;
        read_->id = id;
        job_.start([read = read_, path = history_.path()] {
            if (!read->history) {
                read->history = HistoryDb::openForReading(
                    path, [&unreadable = read->unreadable](const std::string& line) { unreadable = line; });
            }
            if (read->history) read->round = readPlayableRound(*read->history, read->id);
        });
        return true;
    }
    std::optional<RoundRecord> record = soundRound(id, readPlayableRound(history_, id));
    if (!record) return false;
    prepare(std::move(*record));
    return true;
}

void PlaybackCommand::prepare(RoundRecord record) {
    state_ = State::Preparing;
    id_ = record.id;
    sandbox_.atTopLevel([this, request = ++requests_, record = std::move(record)] {
        if (request == requests_ && state_ == State::Preparing) begin(record);
    });
}

void PlaybackCommand::takeResults(bool wait) {
    if (!job_.pending() || (!wait && !job_.done())) return;
    job_.finish();
    PlayableRound read = std::exchange(read_->round, PlayableRound{});
    // A read for a request stopped meanwhile says nothing.
    if (readFor_ != requests_ || state_ != State::Preparing) return;
    if (!read_->history) {
        state_ = State::Idle;
        return say(fmt::format("sandbox_replay: {}", read_->unreadable.empty()
                                                         ? fmt::format("cannot read {}", utf8Text(history_.path()))
                                                         : read_->unreadable));
    }
    std::optional<RoundRecord> record = soundRound(read_->id, std::move(read));
    if (!record) {
        state_ = State::Idle;
        return;
    }
    prepare(std::move(*record));
}

std::optional<RoundRecord> PlaybackCommand::soundRound(std::int64_t id, PlayableRound read) {
    if (read.missing) say(fmt::format("sandbox_replay: no round {} in {}", id, utf8Text(history_.path())));
    if (!read.refusal.empty()) say(fmt::format("sandbox_replay: round {} cannot be played back: {}", id, read.refusal));
    // A random round is set up again from the numbers it drew, which only a build that stands in
    // for the plugin's random source can hand back (not a Windows build that could not divert it).
    if (read.round && read.round->mode != 0 && !entropy::tapped()) {
        say(
            fmt::format("sandbox_replay: round {} cannot be played back: this build cannot hand the plugin the "
                        "random numbers a random round was set up with (pack rounds play back)",
                        id));
        return std::nullopt;
    }
    return std::move(read.round);
}

void PlaybackCommand::setVariable(const std::string& name, const std::string& value) {
    host::Console& console = sandbox_.host().console();
    if (const pluginsdk::ObjectId id = console.find(name)) console.setValue(id, value);
}

bool PlaybackCommand::reloadPlugin() {
    // False when a console line has unloaded the plugin meanwhile; it is loaded afresh either way.
    static_cast<void>(sandbox_.host().unloadPlugin(pluginName_));
    return sandbox_.loadPlugin(pluginPath_);
}

void PlaybackCommand::begin(const RoundRecord& record) {
    host::Host& host = sandbox_.host();
    const std::vector<std::string> plugins = host.loadedPlugins();
    if (plugins.empty()) {
        state_ = State::Idle;
        return say("sandbox_replay: no plugin is loaded to play the round with");
    }
    pluginName_ = plugins.front();
    pluginPath_ = host.plugin(pluginName_)->path();
    std::set<host::OwnerId> pluginOwners;
    for (const std::string& name : plugins) pluginOwners.insert(host.plugin(name)->owner());
    savedVariables_.clear();
    for (const host::Variable* variable : host.console().variables()) {
        if (pluginOwners.count(variable->owner) != 0)
            savedVariables_.emplace_back(variable->definition.name, variable->value);
    }
    configPath_ = host.configPath();
    savedAutopilot_ = sandbox_.autopilot();
    savedInput_ = sandbox_.input();
    id_ = record.id;
    recordedTicks_ = record.ticks;
    ticks_ = 0;

    if (writer_) writer_->setPaused(true);
    host.setConfigPath({});
    if (!reloadPlugin()) return finish(fmt::format("Replay of round {}: the plugin cannot be loaded again", id_));
    for (const auto& [name, value] : savedVariables_) setVariable(name, value);
    setVariable(console_names::bestTimes, unbeatableBestTimes);
    setVariable(console_names::enabled, "1");
    setVariable(console_names::lockTraining, "0");
    // The longest time limit the plugin takes: the autopilot's rounds are never repeated.
    setVariable(console_names::roundTimeLimit, std::to_string(roundTimeLimitBounds.highest));
    setVariable(console_names::trainingMode, std::to_string(record.mode));
    setVariable(console_names::difficulty, std::to_string(record.difficulty));
    if (!reachRound(record)) return;

    const Rotator start = host.game().car.rotation;
    if (start.Pitch != record.start.Pitch || start.Yaw != record.start.Yaw || start.Roll != record.start.Roll) {
        return finish(fmt::format(
            "Replay of round {}: the plugin set up a round from {} {} {}, not the recorded {} {} "
            "{}; not played back",
            id_, start.Pitch, start.Yaw, start.Roll, record.start.Pitch, record.start.Yaw, record.start.Roll));
    }
    sandbox_.setAutopilot(false);
    sandbox_.setInput(AirInput{});
    sandbox_.feedInputs(decodeInputs(record.inputs));
    state_ = State::Playing;
    say(fmt::format("Replay of round {}: {}{} s as recorded", id_,
                    record.packRound > 0 ? fmt::format("pack round {}, ", record.packRound) : std::string(),
                    tickSecondsText(record.ticks)));
}

bool PlaybackCommand::reachRound(const RoundRecord& record) {
    // The plugin can end a round only on every second frame, counted across rounds: a won round
    // leaves the count so that the next round can end on its even frames. An odd recorded length
    // thus needs a round set up by the start command one frame after a won round (as on a fresh
    // load), an even one a round that follows a won round.
    const bool followsAWin = record.ticks % 2 == 0;
    const bool random = record.mode != 0;
    auto winRounds = [this](int rounds, auto done) {
        sandbox_.setAutopilot(true);
        for (int won = 0; won < rounds || !done();) {
            const int before = sandbox_.roundsEnded();
            for (int tick = 0; sandbox_.roundsEnded() == before; ++tick) {
                if (tick > fastForwardTicksPerRound) return false;
                sandbox_.runFrame();
            }
            if (++won > static_cast<int>(packRoundCount) + 1) return false;
        }
        sandbox_.setAutopilot(false);
        return true;
    };
    bool reached = true;
    // The numbers drawn, as bytes that make this build's plugin draw them (readPlayableRound has
    // found they fit the mode); a row recorded before they were kept hands back its bytes.
    const std::vector<std::uint8_t> drawn =
        setUpBytes(record.mode, record.draws, record.entropy).value_or(record.entropy);
    if (!followsAWin) {
        // A plugin linked into freeplay (the browser build) is not loaded afresh, and its count
        // goes on from the rounds before: a won round and one frame more leave it as a fresh
        // load does, whatever it was.
        sandbox_.runLine(console_names::startCommand);
        reached = winRounds(1, [] { return true; });
        sandbox_.runFrame();
        if (random) entropy::feed(drawn);
        sandbox_.runLine(console_names::startCommand);
    } else if (random) {
        sandbox_.runLine(console_names::startCommand);
        entropy::feed(drawn);
        reached = winRounds(1, [] { return true; });
    } else {
        sandbox_.runLine(console_names::startCommand);
        reached = winRounds(1, [this, &record] { return sandbox_.markedRow() == record.packRound; });
    }
    entropy::stopFeeding();
    if (!reached) finish(fmt::format("Replay of round {}: the autopilot could not bring the training there", id_));
    return reached;
}

void PlaybackCommand::roundStarted(const Rotator&) {}

void PlaybackCommand::ticked(AirInput, Steerer) {
    if (state_ != State::Playing) return;
    if (++ticks_ > recordedTicks_ + replayGraceTicks) {
        finishAtTopLevel(
            fmt::format("Replay of round {}: did not end within {} ticks (recorded {})", id_, ticks_, recordedTicks_));
    }
}

void PlaybackCommand::roundEnded(const RoundReport& report, std::optional<Rotator>) {
    if (state_ != State::Playing) return;
    finishAtTopLevel(
        report.ticks == recordedTicks_
            ? fmt::format("Replay of round {}: ended on tick {}, as recorded", id_, report.ticks)
            : fmt::format("Replay of round {}: ended on tick {}, recorded {}", id_, report.ticks, recordedTicks_));
}

void PlaybackCommand::finishAtTopLevel(std::string line) {
    state_ = State::Finishing;
    endLine_ = std::move(line);
    sandbox_.feedInputs({});
    sandbox_.atTopLevel([this, request = requests_] {
        if (request == requests_ && state_ == State::Finishing) finish(endLine_);
    });
}

bool PlaybackCommand::stop() {
    switch (state_) {
        case State::Idle:
            return false;
        case State::Preparing:
            state_ = State::Idle;
            ++requests_;  // a row still being read is dropped
            say(fmt::format("Replay of round {}: stopped before it began", id_));
            return true;
        case State::Playing:
            finish(fmt::format("Replay of round {}: stopped", id_));
            return true;
        case State::Finishing:
            finish(endLine_);
            return true;
    }
    return false;
}

void PlaybackCommand::restorePlugin() {
    host::Host& host = sandbox_.host();
    const bool unloadedMeanwhile = host.plugin(pluginName_) == nullptr;
    // Unloaded and loaded without a file, so that the playback's values are not noted for it.
    if (!unloadedMeanwhile) static_cast<void>(host.unloadPlugin(pluginName_));
    host.setConfigPath(configPath_);
    // Failing, the host has said why.
    if (!sandbox_.loadPlugin(pluginPath_)) return;
    for (const auto& [name, value] : savedVariables_) setVariable(name, value);
    // Its variables' values are kept for the file and the next load as when it was unloaded.
    if (unloadedMeanwhile) static_cast<void>(host.unloadPlugin(pluginName_));
}

void PlaybackCommand::finish(const std::string& line) {
    state_ = State::Finishing;
    entropy::stopFeeding();
    sandbox_.feedInputs({});
    say(line);
    restorePlugin();
    sandbox_.setAutopilot(savedAutopilot_);
    sandbox_.setInput(savedInput_);
    if (writer_) writer_->setPaused(false);
    state_ = State::Idle;
    // The training goes on from its first round, as after a start.
    host::Host& host = sandbox_.host();
    const pluginsdk::ObjectId enabled = host.console().find(console_names::enabled);
    if (enabled && host.console().boolValue(enabled)) sandbox_.runLine(console_names::startCommand);
}

}  // namespace sandbox
