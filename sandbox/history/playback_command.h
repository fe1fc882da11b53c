// Plays a recorded round back through the same physics and the real plugin: `sandbox_replay ID`.
//
// The plugin sets rounds up itself, so the playback brings it to the recorded round the way a
// player would: it loads the plugin afresh, lets the autopilot win the pack rows before the
// recorded one unseen (random rounds: hands the plugin the random bytes it drew when the round
// was recorded), checks that the car starts where it started then, and feeds the recorded
// inputs tick by tick. Its line tells on which tick the round ended against the recorded one.
//
// Nothing of the player's is touched: while it runs, rounds are not recorded, writeconfig keeps
// the file as it is, and the plugin holds best times of zero (so the fast-forward sets none);
// afterwards the plugin is loaded again with every one of its variables as it was (or, if a
// console line unloaded it meanwhile, it stays unloaded). `sandbox_replay stop` (Esc in the
// window, the exit) ends a playback early the same way.
//
// A row is played back only when readPlayableRound takes it (playable_round.h). Where the sandbox
// waits for a command's work (headless runs, builds without threads) it is read at once, on the
// sandbox's own connection; in the window it is read on a worker, on a connection of its own, and
// the playback begins on the first frame that finds it read.
#pragma once

#include "history_db.h"
#include "history_writer.h"
#include "playable_round.h"
#include "sandbox.h"

#include "background_job.h"
#include "command_owner.h"
#include "training_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

inline constexpr char playbackCommandName[] = "sandbox_replay";

class PlaybackCommand : public RoundListener, public PendingResults {
public:
    // Registers the console command until this object goes; `writer` (may be null) is paused
    // while a playback runs.
    PlaybackCommand(Sandbox& sandbox, HistoryDb& history, HistoryWriter* writer);
    ~PlaybackCommand() override;
    PlaybackCommand(const PlaybackCommand&) = delete;
    PlaybackCommand& operator=(const PlaybackCommand&) = delete;

    // Plays the round back once the command or frame in progress returns; false, with a line,
    // when there is no such round, its row cannot be played back (damaged, or longer than
    // longestPlayableTicks) or a playback runs already. A huge inputs blob is refused unread. Where
    // the row is read off the frame, true means asked for: the lines of a row not played back
    // come once it is read (takeResults).
    [[nodiscard]] bool request(std::int64_t id);
    bool active() const { return state_ != State::Idle; }
    // Ends a playback at once, with a line, as if it had finished: one asked for but not begun is
    // dropped, one that ended meanwhile says how it ended. False when none runs. Call it outside a
    // frame (the console, the window's keys, the exit): it may load the plugin again.
    bool stop();

    void roundStarted(const Rotator& start) override;
    void ticked(AirInput input, Steerer by) override;
    void roundEnded(const RoundReport& report, std::optional<Rotator> target) override;

    // The row read off the frame, once read: the playback begins, or the lines say why not.
    void takeResults(bool wait) override;

private:
    enum class State {
        Idle,
        Preparing,
        Playing,
        Finishing
    };

    void say(const std::string& line);
    // What the worker hands back, on its own connection.
    struct Read {
        std::unique_ptr<HistoryDb> history;  // the worker's, opened at its first read
        std::int64_t id = 0;
        PlayableRound round;
        std::string unreadable;  // why the worker's connection could not be opened
    };
    // The round to play back, read only once its row is found sound; nothing, with a line, if not.
    [[nodiscard]] std::optional<RoundRecord> soundRound(std::int64_t id, PlayableRound read);
    // Begins the playback of a sound round once the command or frame in progress returns.
    void prepare(RoundRecord record);
    void begin(const RoundRecord& record);
    // The round ended (or ran out of ticks): finishes with the line once the frame returns.
    void finishAtTopLevel(std::string line);
    // Brings the freshly loaded plugin to the recorded round; false, with a line, if it cannot.
    [[nodiscard]] bool reachRound(const RoundRecord& record);
    [[nodiscard]] bool reloadPlugin();
    // Leaves the plugin as it was before the playback: loaded again with its variables, or, when
    // a console line unloaded it meanwhile, unloaded with their values kept as an unload keeps them.
    void restorePlugin();
    void setVariable(const std::string& name, const std::string& value);
    void finish(const std::string& line);

    Sandbox& sandbox_;
    HistoryDb& history_;
    HistoryWriter* writer_;
    State state_ = State::Idle;
    std::uint64_t requests_ = 0;  // a step queued for an earlier request does nothing
    std::string endLine_;         // how the round ended, while Finishing
    std::int64_t id_ = 0;
    int recordedTicks_ = 0;
    int ticks_ = 0;
    std::filesystem::path pluginPath_;
    std::string pluginName_;
    std::filesystem::path configPath_;
    std::vector<std::pair<std::string, std::string>> savedVariables_;  // the plugin's, in registration order
    bool savedAutopilot_ = false;
    AirInput savedInput_;
    BackgroundJob job_;  // the row read off the frame, for request number readFor_
    std::shared_ptr<Read> read_;
    std::uint64_t readFor_ = 0;
    host::CommandOwner commands_;  // last: the command goes before anything it uses
};

}  // namespace sandbox
