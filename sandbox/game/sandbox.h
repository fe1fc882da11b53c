// The sandbox: the simulated host in freeplay, with a car that turns under the game's air
// control, an optional autopilot, the sandbox's console commands and the configuration file.
#pragma once

#include "air_control.h"
#include "autopilot.h"
#include "display_reader.h"
#include "par.h"
#include "round_plans.h"
#include "round_record.h"
#include "seconds_text.h"

#include "command_owner.h"
#include "game_values.h"
#include "host.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// What the sandbox saw of one finished round.
struct RoundReport {
    int number = 0;     // 1 for the first round since the start
    int packRound = 0;  // the table's marked row, 1 to 10; 0 when no table is shown
    int ticks = 0;      // frames from the round's setup to its end
    bool newBest = false;
    bool replay = false;         // it took the time limit or longer, so it comes again
    std::optional<ParInfo> par;  // the round's par, where the sandbox knows one
    int difficulty = 0;          // QLM_difficulty as the round ended (0 if the plugin has none)
};

// One line: "Round 3: pack round 3, 1.42 s, new best, par 1.20 s" (an estimated par reads
// "par ~1.20 s"). Par is the default difficulty's, stored or estimated: a round played at another
// says so ("par 1.20 s at difficulty 14").
std::string describe(const RoundReport& report);

// Sees rounds begin, tick and end, for a history or a playback. Called on the sandbox's thread
// from inside runFrame (and runLine, for a round the console sets up); must not run frames.
class RoundListener {
public:
    virtual ~RoundListener() = default;
    // The plugin has just placed the car for a new round.
    virtual void roundStarted(const Rotator& start) = 0;
    // One frame of the round in progress: the input that turned the car and who gave it.
    virtual void ticked(AirInput input, Steerer by) = 0;
    // The frame ended the round; the target as its arrow showed it, if it drew one.
    virtual void roundEnded(const RoundReport& report, std::optional<Rotator> target) = 0;
};

// Work a console command left running off the sandbox's thread, where commands do not wait for
// their work (Sandbox::waitsForResults): its lines are said once it is done and taken.
class PendingResults {
public:
    virtual ~PendingResults() = default;
    // Takes up what is done and says its lines; with `wait`, waits for all of it first. Called on
    // the sandbox's thread outside any line and frame.
    virtual void takeResults(bool wait) = 0;
};

// What one typed line may run, with all that it execs: a line that asks for more is stopped there
// with a console line, and the rest of it is skipped.
struct LineLimits {
    long long commands = 100000;
    long long frames = host::framesPerDay;  // a day of game time
};

// What the line being run has used of its limits.
struct LineBudget {
    long long commands = 0;
    long long frames = 0;
    bool stopped = false;
};

class Sandbox {
public:
    explicit Sandbox(std::filesystem::path configPath);

    host::Host& host() { return host_; }
    // The owner of what lives as long as the sandbox: its own commands, the window's variables,
    // and whatever a mode registers for the whole run (the history's session gap). Objects that
    // may go before the sandbox hold a CommandOwner of their own instead.
    host::CommandOwner& commandOwner() { return commands_; }

    // Loads a plugin library; false (the host has said why) when it cannot.
    [[nodiscard]] bool loadPlugin(const std::filesystem::path& path);
    // Runs the configuration file's lines through the console. A line that sets no known
    // variable is reported with its number and skipped; a missing file is a first run. Only a
    // regular file is read (a FIFO or a device is refused at once), up to host::maxReadFileBytes.
    // The host remembers the lines, for variables registered again later.
    void loadConfig();
    // The same for a configuration text; `name` stands for the file in the messages.
    void loadConfigText(std::string_view text, std::string_view name);
    // Runs one console line; a '#' outside quotes starts a comment. A line run from outside
    // (typed, or from a script) and everything it execs stay within the line limits.
    void runLine(std::string_view line);
    // Enables the plugin and starts its training, as a player would at the console.
    void startTraining();
    // Runs a file's lines, as `exec FILE` does. False, with a console line, if it cannot be read:
    // only regular files of at most host::maxReadFileBytes are.
    [[nodiscard]] bool runFile(const std::filesystem::path& path);
    // Runs a stream's lines (standard input, headless) until it ends. Each line is read up to the
    // console's line limit; a longer one is refused without being held.
    void runLines(std::FILE* stream);
    void setLineLimits(LineLimits limits) { limits_ = limits; }

    // One frame: the car turns for one tick, then the host runs its frame.
    void runFrame();

    void setAutopilot(bool on) { autopilot_ = on; }
    // When the plans a round asks for as it begins (its par estimate, the autopilot's plan) are
    // taken up; AtTakeUpTick, the default, keeps headless runs the same on every run.
    void setPlanTiming(PlanTiming timing) { plans_.setTiming(timing); }
    bool autopilot() const { return autopilot_; }
    // Whether a console command waits for its work at once (headless runs, and builds without
    // threads: their lines come in the same order on every run), or leaves it running off the
    // frame and says its lines once takeResults finds it done (the window, whose plans are taken
    // WhenReady).
    bool waitsForResults() const { return plans_.waits(); }
    // Held air-control inputs, for the frames that follow.
    void setInput(AirInput input) { held_ = input; }
    AirInput input() const { return held_; }
    // The inputs the last frame turned the car with: the autopilot's while it steers, else the
    // held ones. All zero while there is no car.
    AirInput appliedInput() const { return applied_; }

    // Turns the car to the rotation at once, as sandbox_rotation does: as the player's own turning
    // would leave it, not a rotation given by a plugin. False when there is no car.
    bool turnCarTo(const Rotator& rotation);

    // Who gives the held inputs (the autopilot counts as itself while it steers).
    void setSteerer(Steerer steerer) { steerer_ = steerer; }
    // Inputs for the next frames, one a frame, before the autopilot and the held inputs.
    void feedInputs(std::vector<AirInput> ticks);
    std::size_t fedInputsLeft() const { return fed_.size() - fedNext_; }

    // Listeners are not owned; remove one before it goes.
    void addRoundListener(RoundListener* listener);
    void removeRoundListener(RoundListener* listener);
    // Runs the task once the outermost runLine or runFrame in progress returns (at once when
    // none is), where loading and unloading plugins is safe.
    void atTopLevel(std::function<void()> task);
    // Work left pending by console commands; not owned: remove it before it goes.
    void addPendingResults(PendingResults* results);
    void removePendingResults(PendingResults* results);
    // Takes up the pending work that is done (all of it, waiting, with `wait`): the window calls
    // it at the start of each drawn frame, the exit with `wait` so that no line is lost.
    void takeResults(bool wait);

    // Called when a frame ends a round.
    std::function<void(const RoundReport&)> onRoundEnd;
    // Asked before each frame and each command a console line runs, and before each line
    // runLines reads: true (a stop asked for from outside) ends the line and runLines there.
    std::function<bool()> stopAsked;
    int roundsEnded() const { return rounds_; }
    // Frames since the current round was set up.
    int roundTicks() const { return roundTicks_; }
    // The pack row the display marks now, 1 to 10; 0 when it marks none.
    int markedRow() const { return markedRow_; }
    // The current round's par: the stored one for a pack round (its table row is shown), an
    // estimate for any other round once it is ready (a few ticks after its arrow is first drawn);
    // nothing before that or with no round running. Cheap to call every frame.
    std::optional<ParInfo> currentPar() const;
    // The current round's target as the plugin keeps it (the rotation its arrow shows), from the
    // first frame that draws the round's arrow on; nothing before that or with no round running.
    std::optional<Rotator> currentTarget() const;
    // The rotation the current round was set up with.
    const Rotator& roundStart() const { return roundStart_; }
    // The arrow the last frame drew, as read off the canvas (the ended round's on the frame that
    // ends it); nothing when it drew none. What a player steering by eye sees.
    const std::optional<ArrowView>& drawnArrow() const { return arrow_; }

private:
    void registerCommands();
    // The console commands (sandbox_commands.cpp), one each; `say` puts a line on the console.
    using Words = std::vector<std::string>;
    void say(const std::string& line);
    void pluginCommand(const Words& words);
    void execCommand(const Words& words);
    void framesCommand(const Words& words);
    // sandbox_freeplay, sandbox_server, sandbox_car and sandbox_ball: `apply` sets the switch.
    void switchCommand(const char* name, void (*apply)(host::GameWorld&, bool), const Words& words);
    void rotationCommand(const Words& words);
    void placeCommand(const Words& words);
    void inputCommand(const Words& words);
    void autopilotCommand(const Words& words);
    void canvasCommand(const Words& words);
    void stateCommand(const Words& words);
    void loadConfigLine(std::string_view line, int number, std::string_view name);
    // Whether the line being run may run one more command or frame; false, with a console line
    // the first time, once it has run its limit.
    [[nodiscard]] bool admitCommand();
    [[nodiscard]] bool admitFrame();
    [[nodiscard]] bool admit(long long LineBudget::*used, long long limit, const char* what);
    void adoptGivenRotation();
    // The car as the autopilot and the plans see it now.
    TurnStart carNow();
    void frame();
    void stepGame();
    void observeFrame(bool roundEnded);
    void leaveLevel();

    host::Host host_;
    host::CommandOwner commands_{host_};  // after host_: goes before it
    AirState air_;
    std::uint64_t rotationWritesSeen_ = 0;
    bool autopilot_ = false;
    Autopilot pilot_;
    AirInput held_;
    AirInput applied_;
    DisplayReader display_;
    std::optional<ArrowView> arrow_;
    std::string gravityText_;  // the gravity variable's text as last read ...
    float gravity_ = 0.0f;     // ... and its value
    int roundTicks_ = 0;
    int markedRow_ = 0;
    Rotator roundStart_ = {};          // the rotation the current round was set up with
    bool arrowIsCurrent_ = false;      // arrow_ belongs to the current round
    std::optional<ParInfo> estimate_;  // par of the current round when it is not a pack round
    bool estimated_ = false;           // the current round's estimate is asked for
    bool plansAsked_ = false;          // the current round's plans are asked for
    RoundPlans plans_;
    int rounds_ = 0;
    int execDepth_ = 0;
    Steerer steerer_ = Steerer::Script;
    std::vector<AirInput> fed_;
    std::size_t fedNext_ = 0;
    std::vector<RoundListener*> listeners_;
    std::vector<PendingResults*> pendingResults_;
    std::vector<std::function<void()>> topLevelTasks_;
    int level_ = 0;
    LineLimits limits_;
    std::optional<LineBudget> budget_;  // none outside a line
};

}  // namespace sandbox
