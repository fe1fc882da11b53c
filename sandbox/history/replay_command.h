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
// afterwards the plugin is loaded again with every one of its variables as it was.
#pragma once

#include "history_db.h"
#include "history_writer.h"
#include "sandbox.h"

#include "command_owner.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

inline constexpr char replayCommand[] = "sandbox_replay";

class ReplayCommand : public RoundListener {
public:
    // Registers the console command until this object goes; `writer` (may be null) is paused
    // while a playback runs.
    ReplayCommand(Sandbox& sandbox, HistoryDb& history, HistoryWriter* writer);
    ~ReplayCommand() override;
    ReplayCommand(const ReplayCommand&) = delete;
    ReplayCommand& operator=(const ReplayCommand&) = delete;

    // Plays the round back once the command or frame in progress returns; false, with a line,
    // when there is no such round or a playback runs already.
    [[nodiscard]] bool request(std::int64_t id);
    bool active() const { return state_ != State::Idle; }
    // Ends a playback in progress at once, as if it had finished; nothing when none runs. Call it
    // at the top level (not from inside a frame).
    void stop();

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
    void begin(const RoundRecord& record);
    // Brings the freshly loaded plugin to the recorded round; false, with a line, if it cannot.
    [[nodiscard]] bool reachRound(const RoundRecord& record);
    [[nodiscard]] bool reloadPlugin();
    void setVariable(const std::string& name, const std::string& value);
    void finish(const std::string& line);

    Sandbox& sandbox_;
    HistoryDb& history_;
    HistoryWriter* writer_;
    State state_ = State::Idle;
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
