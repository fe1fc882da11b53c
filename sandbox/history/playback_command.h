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
// A row is played back only when readPlayableRound takes it (playable_round.h).
#pragma once

#include "history_db.h"
#include "history_writer.h"
#include "playable_round.h"
#include "sandbox.h"

#include "command_owner.h"
#include "training_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

inline constexpr char playbackCommandName[] = "sandbox_replay";

class PlaybackCommand : public RoundListener {
public:
    // Registers the console command until this object goes; `writer` (may be null) is paused
    // while a playback runs.
    PlaybackCommand(Sandbox& sandbox, HistoryDb& history, HistoryWriter* writer);
    ~PlaybackCommand() override;
    PlaybackCommand(const PlaybackCommand&) = delete;
    PlaybackCommand& operator=(const PlaybackCommand&) = delete;

    // Plays the round back once the command or frame in progress returns; false, with a line,
    // when there is no such round, its row cannot be played back (damaged, or longer than
    // longestPlayableTicks) or a playback runs already. A huge inputs blob is refused unread.
    [[nodiscard]] bool request(std::int64_t id);
    bool active() const { return state_ != State::Idle; }
    // Ends a playback at once, with a line, as if it had finished: one asked for but not begun is
    // dropped, one that ended meanwhile says how it ended. False when none runs. Call it outside a
    // frame (the console, the window's keys, the exit): it may load the plugin again.
    bool stop();

    void roundStarted(const Rotator& start) override;
    void ticked(AirInput input, Steerer by) override;
    void roundEnded(const RoundReport& report, std::optional<Rotator> target) override;

private:
    enum class State {
        Idle,
        Preparing,
        Playing,
        Finishing
    };

    void say(const std::string& line);
    // The round to play back, read only once its row is found sound; nothing, with a line, if not.
    [[nodiscard]] std::optional<RoundRecord> soundRound(std::int64_t id);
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
    host::CommandOwner commands_;  // last: the command goes before anything it uses
};

}  // namespace sandbox
