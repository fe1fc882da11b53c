// The ghost in the window: a second car that turns by another run of the round being played
// (sandbox_ghost: par's plan, the player's fastest recorded run of the pack row, or a shared run's
// code once the plugin has verified it, run_ghost.h), from the same start, a tick for every tick
// of the player's round. It only watches the sandbox's rounds: it never changes what the plugin
// sees or records.
//
// Its run is made when the round begins, never on a frame that would wait for it: a pack row's
// par plan at once, a random round's par from the estimate the sandbox makes off the frame once
// that is ready, the best run read from the history on a worker thread. A run that comes late
// catches up to the round's tick at once.
#pragma once

#include "ghost_run.h"
#include "label_placement.h"
#include "run_ghost.h"

#include "background_job.h"
#include "recording_canvas.h"
#include "sandbox.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct ImDrawList;

namespace sandbox {

class HistoryDb;

class WindowGhost : public RoundListener, public PendingResults {
public:
    // Watches the sandbox's rounds until it goes. `history`: the round history `best` reads its runs
    // from (its path; empty: no history, so no best runs).
    WindowGhost(Sandbox& sandbox, std::filesystem::path history);
    ~WindowGhost() override;
    WindowGhost(const WindowGhost&) = delete;
    WindowGhost& operator=(const WindowGhost&) = delete;

    // Once a drawn frame, after its simulation frames: follows sandbox_ghost, takes up a run that
    // has become ready and brings it to the round's tick. Never waits for a run.
    void update();
    // The next mode (off, par, best, off), as the ghost key does.
    void cycle();

    // What to draw: the ghost's rotation, and its label ("par" while it turns; "par 0.43 s" once
    // its run was accepted, where it stays; a shared run's "run 0.43 s", its verified time, all
    // along). Nothing while there is no ghost to show.
    struct Pose {
        Rotator rotation{};
        std::string label;
    };
    std::optional<Pose> pose() const;

    // A shared run verified off the frame, once it is done (with `wait`, at once, a run the
    // variable has just been set to begun first): raced from then on, or refused with its line.
    // The window takes it at the start of each drawn frame; `sandbox_wait ready` waits for it.
    void takeResults(bool wait) override;

    // RoundListener: the sandbox's rounds, on its thread.
    void roundStarted(const Rotator& start) override;
    void ticked(AirInput input, Steerer by) override;
    void roundEnded(const RoundReport& report, std::optional<Rotator> target) override;

private:
    // What the worker hands back: the best run of a row, read on a connection of its own.
    struct BestRead {
        std::unique_ptr<HistoryDb> history;  // the worker's, opened at its first read
        std::optional<GhostRun> ghost;
    };

    // Follows the console variable; a value that names no mode is said and put back.
    void syncMode();
    // `run CODE|FILE`: verifies the run, off the frame where the sandbox does not wait for its
    // commands' work (saying so), the ghost as it was meanwhile.
    void takeRun(const std::string& value);
    // The run verified races from now on; else its line is said and the variable put back, the
    // ghost as it was.
    void finishRun(const std::string& value, host::Expected<RaceableRun> run);
    // The variable back to the value the ghost follows.
    void putBack();
    void setMode(GhostMode mode);
    void beginRun();
    // Makes the round's run, or asks for it, once the round is on screen.
    void begin();
    void takeBest();
    void adopt(GhostRun ghost);
    // Once the ghost's run has stopped: the tick its round was accepted on, if it was.
    void sayStopped();
    void say(const std::string& line);

    Sandbox& sandbox_;
    const std::filesystem::path historyPath_;
    GhostMode mode_ = GhostMode::Off;
    std::string modeText_;  // the variable's value as last read
    // The round being played: whether its run was made or asked for, and for which pack row
    // (0: a random round).
    bool begun_ = false;
    int packRound_ = 0;
    std::optional<GhostRun> ghost_;
    bool saidStop_ = false;
    // The shared run `run` races, once verified, and the variable's value whose run is being
    // verified off the frame (empty: none).
    RunGhostVerifier verifier_;
    std::string verifying_;
    std::optional<RaceableRun> run_;
    // The best run asked of the worker, for the round of that serial number.
    BackgroundJob job_;
    std::shared_ptr<BestRead> best_;
    int round_ = 0;
    int bestAskedFor_ = -1;
};

// Writes the ghost's label on a card beside it, in its colour, inside the current Dear ImGui frame,
// where placeLabel puts it among what the view shows around the car; the card's box on screen.
ScreenBox drawGhostLabel(ImDrawList* list, const WindowGhost::Pose& pose, const LabelSurroundings& around);

}  // namespace sandbox
