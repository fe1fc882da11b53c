// The sandbox: the simulated host in freeplay, with a car that turns under the game's air
// control, an optional autopilot, the sandbox's console commands and the configuration file.
#pragma once

#include "air_control.h"
#include "autopilot.h"
#include "par.h"

#include "host.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

// What the sandbox saw of one finished round.
struct RoundReport {
    int number = 0;      // 1 for the first round since the start
    int packRound = 0;   // the table's marked row, 1 to 10; 0 when no table is shown
    int ticks = 0;       // frames from the round's setup to its end
    bool newBest = false;
    bool replay = false;  // it took the time limit or longer, so it comes again
    std::optional<ParInfo> par;  // the round's par, where the sandbox knows one
};

// One line: "Round 3: pack round 3, 1.42 s, new best, par 1.20 s" (an estimated par reads
// "par ~1.20 s").
std::string describe(const RoundReport& report);

// Seconds as the display writes them: two decimals, the rest cut off.
std::string secondsText(double seconds);

class Sandbox {
public:
    explicit Sandbox(std::filesystem::path configPath);

    host::Host& host() { return host_; }

    // Loads a plugin library; false (the host has said why) when it cannot.
    bool loadPlugin(const std::filesystem::path& path);
    // Runs the configuration file's lines through the console. A line that sets no known
    // variable is reported with its number and skipped; a missing file is a first run.
    void loadConfig();
    // The same for a configuration text; `name` stands for the file in the messages.
    void loadConfigText(std::string_view text, std::string_view name);
    // Runs one console line; a '#' outside quotes starts a comment.
    void runLine(std::string_view line);
    // Runs a file's lines, as `exec FILE` does. False, with a console line, if it cannot be read.
    bool runFile(const std::filesystem::path& path);

    // One frame: the car turns for one tick, then the host runs its frame.
    void runFrame();

    void setAutopilot(bool on) { autopilot_ = on; }
    bool autopilot() const { return autopilot_; }
    // Held air-control inputs, for the frames that follow.
    void setInput(AirInput input) { held_ = input; }
    AirInput input() const { return held_; }
    // The inputs the last frame turned the car with: the autopilot's while it steers, else the
    // held ones. All zero while there is no car.
    AirInput appliedInput() const { return applied_; }

    // Called when a frame ends a round.
    std::function<void(const RoundReport&)> onRoundEnd;
    int roundsEnded() const { return rounds_; }
    // Frames since the current round was set up.
    int roundTicks() const { return roundTicks_; }
    // The current round's par: the stored one for a pack round (its table row is shown), an
    // estimate for any other round once its arrow has been drawn; nothing before that or with no
    // round running. Cheap to call every frame.
    std::optional<ParInfo> currentPar() const;

private:
    void registerCommands();
    void adoptGivenRotation();
    void stepGame();
    void observeFrame(bool roundEnded);

    host::Host host_;
    AirState air_;
    std::uint64_t rotationWritesSeen_ = 0;
    bool autopilot_ = false;
    Autopilot pilot_;
    AirInput held_;
    AirInput applied_;
    std::optional<ArrowView> arrow_;
    int roundTicks_ = 0;
    int markedRow_ = 0;
    Rotator roundStart_ = {};          // the rotation the current round was set up with
    bool arrowIsCurrent_ = false;      // arrow_ belongs to the current round
    std::optional<ParInfo> estimate_;  // par of the current round when it is not a pack round
    bool estimated_ = false;
    int rounds_ = 0;
    int execDepth_ = 0;
};

}  // namespace sandbox
