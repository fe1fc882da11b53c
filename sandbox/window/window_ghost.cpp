/*
 * Runs a second car beside the player's. The console variable picks its run, the round's ticks
 * move it, and its accepted tick is said on the console. The drawn frame calls update(), which
 * follows the variable, collects a finished history read and begins the round's ghost; the
 * sandbox's ticks call ticked(), which steps it. A new round or mode clears begun_ and raises
 * round_, and that serial number tells a late read from a current one. A shared run takes a longer
 * way, through the verifier and takeResults(), before it can race.
 */
#include "window_ghost.h"

#include "history_db.h"
#include "label_card.h"
#include "round_run.h"
#include "run_code_lines.h"
#include "scene_meshes.h"
#include "seconds_text.h"

#include "console_names.h"

#include <fmt/format.h>
#include <imgui.h>

#include <utility>

namespace sandbox {

namespace {

// "run", the word before a shared run's code or file.
std::string runWord() { return ghostModeName(GhostMode::Run); }

}  // namespace

WindowGhost::WindowGhost(Sandbox& sandbox, std::filesystem::path history)
    : sandbox_(sandbox), historyPath_(std::move(history)), verifier_(sandbox), best_(std::make_shared<BestRead>()) {
    job_.setPriority(WorkerPriority::Background);  // the frame never waits for a best run
    sandbox_.addRoundListener(this);
    sandbox_.addPendingResults(this);
}

WindowGhost::~WindowGhost() {
    sandbox_.removePendingResults(this);
    sandbox_.removeRoundListener(this);
}

void WindowGhost::say(const std::string& line) { sandbox_.host().console().log(line); }

// modeText_ is the value last accepted, so an unchanged variable costs one comparison a call.
// While a run is being verified the variable differs from modeText_, and verifying_ is what keeps
// that same value from being started again.
void WindowGhost::syncMode() {
    host::Console& console = sandbox_.host().console();
    const host::Variable* variable = console.variable(ghostVariable);
    if (!variable || variable->value == modeText_) return;
    const std::string value = variable->value;
    if (value == verifying_) return;  // its run is being verified
    verifying_.clear();               // any run being verified is given up
    // The word alone goes to takeRun() too, which answers that a code is needed. The space in the
    // prefix test leaves a value such as "runs" to parseGhostMode().
    if (value == runWord() || value.starts_with(runWord() + " ")) return takeRun(value);
    const std::optional<GhostMode> mode = parseGhostMode(value);
    if (!mode) {
        say(fmt::format("{}: \"{}\" is none of off, par, best, {} CODE|FILE; the ghost stays {}", ghostVariable, value,
                        runWord(), ghostModeName(mode_)));
        return putBack();
    }
    modeText_ = value;
    run_.reset();
    setMode(*mode);
}

void WindowGhost::takeRun(const std::string& value) {
    const std::string codeOrFile = value.size() > runWord().size() ? value.substr(runWord().size() + 1) : "";
    if (codeOrFile.empty()) {
        return finishRun(value, host::failure(fmt::format("{}: {} needs a run code or a file that holds one; the "
                                                          "ghost stays {}",
                                                          ghostVariable, runWord(), ghostModeName(mode_))));
    }
    std::optional<RunGhostVerifier::Outcome> now = verifier_.start(codeOrFile);
    if (now) return finishRun(value, std::move(*now));
    verifying_ = value;
    say(fmt::format("ghost {}: verifying the run through the plugin; the ghost stays {} until it is done", runWord(),
                    ghostModeName(mode_)));
}

void WindowGhost::takeResults(bool wait) {
    syncMode();  // a run a console line has just asked for is begun first
    std::optional<RunGhostVerifier::Outcome> outcome = verifier_.take(wait);
    if (!outcome) return;
    // Nothing when the variable was given another value meanwhile.
    const std::string value = std::exchange(verifying_, std::string());
    if (!value.empty()) finishRun(value, std::move(*outcome));
}

void WindowGhost::finishRun(const std::string& value, host::Expected<RaceableRun> run) {
    if (!run) {
        say(run.error().message);
        return putBack();
    }
    say(verifiedLine(run->verified));
    say(fmt::format("ghost {}: races you on {}, {} s", runWord(), racedRoundText(*run),
                    tickSecondsText(run->verified.ticks)));
    modeText_ = value;
    run_ = std::move(*run);
    mode_ = GhostMode::Off;  // a new run begins again even after another
    setMode(GhostMode::Run);
}

// Writing the accepted value back makes the variable equal modeText_ again, so a refusal is said
// once and not on every frame. Before any value has been accepted modeText_ is empty, and the
// current mode's name fills it.
void WindowGhost::putBack() {
    if (modeText_.empty()) modeText_ = ghostModeName(mode_);
    host::Console& console = sandbox_.host().console();
    console.setValue(console.find(ghostVariable), modeText_);
}

void WindowGhost::setMode(GhostMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    ghost_.reset();
    begun_ = false;
    ++round_;  // a best run asked for under the old mode is not taken up
}

// Syncing first makes the step start from a value typed since the last frame. Only the variable is
// written; mode_ follows at the next syncMode(), as it does for a typed value.
void WindowGhost::cycle() {
    syncMode();
    host::Console& console = sandbox_.host().console();
    console.setValue(console.find(ghostVariable), ghostModeName(nextGhostMode(mode_)));
}

void WindowGhost::update() {
    syncMode();
    if (mode_ == GhostMode::Off) return;
    // The finished read is collected before begin(), which asks for no new one while the job is
    // pending, so a new round can ask in the same frame.
    takeBest();
    if (!begun_) begin();
}

void WindowGhost::begin() {
    // The round is on screen from the first frame that draws its arrow; its pack row is marked
    // from then on too.
    const std::optional<Rotator> target = sandbox_.currentTarget();
    // begun_ stays false on this way out, so update() tries again on the next frame.
    if (!target) return;
    packRound_ = sandbox_.markedRow();
    if (mode_ == GhostMode::Run) return beginRun();
    if (mode_ == GhostMode::Par) {
        if (packRound_ > 0) {
            begun_ = true;
            // Pack rows count from 1 here and from 0 in packParPlan(): row 1 asks for plan 0.
            return adopt(parGhost(packParPlan(packRound_ - 1)));
        }
        // A random round's estimate comes off the frame; until then there is no par to show.
        const std::optional<ParInfo> par = sandbox_.currentPar();
        if (!par) return;
        begun_ = true;
        if (const std::optional<ParPlan> plan = estimateParPlan(sandbox_.roundStart(), *target, *par))
            adopt(parGhost(*plan));
        return;
    }
    if (job_.pending()) return;  // the last round's read is still under way: asked again next frame
    begun_ = true;
    if (packRound_ == 0 || historyPath_.empty()) return;  // best runs are kept for pack rows only
    bestAskedFor_ = round_;
    // The worker gets copies and a share in best_, not this object. It fills best_->ghost, which
    // takeBest() reads only after job_.finish(). The connection stays in best_ for later reads; if
    // opening fails it is tried again at the next one.
    job_.start([best = best_, path = historyPath_, row = packRound_] {
        if (!best->history) best->history = HistoryDb::openForReading(path, [](const std::string&) {});
        best->ghost = best->history ? bestGhost(*best->history, row) : std::nullopt;
    });
}

void WindowGhost::beginRun() {
    begun_ = true;
    host::Console& console = sandbox_.host().console();
    const auto number = [&console](const char* name, int otherwise) {
        const pluginsdk::ObjectId id = console.find(name);
        return id ? console.intValue(id) : otherwise;
    };
    const PlayedRound round{number(console_names::trainingMode, 0), packRound_,
                            number(console_names::difficulty, defaultDifficulty), sandbox_.roundStart(),
                            sandbox_.currentTarget().value_or(Rotator{})};
    if (run_ && racesOn(*run_, round)) adopt(GhostRun(run_->setup, run_->inputs));
}

void WindowGhost::takeBest() {
    if (!job_.pending() || (BackgroundJob::threaded && !job_.done())) return;
    job_.finish();
    std::optional<GhostRun> ghost = std::exchange(best_->ghost, std::nullopt);
    // The job is finished before this test, so that it is free for the next read. A read asked for
    // in round 4 that ends in round 5 is dropped here, ghost and message alike.
    if (bestAskedFor_ != round_ || mode_ != GhostMode::Best) return;
    if (!ghost) return say(fmt::format("ghost best: no recorded run of pack round {} to play", packRound_));
    adopt(std::move(*ghost));
}

// With the round on tick 30 and the ghost on tick 0, the loop takes 30 steps in this call, or
// fewer if the run stops first; sayStopped() then deals with a run that ended on the way.
void WindowGhost::adopt(GhostRun ghost) {
    ghost_ = std::move(ghost);
    saidStop_ = false;
    // A run made after the round began catches up with it, and may end on the way.
    while (!ghost_->stopped() && ghost_->tick() < sandbox_.roundTicks()) ghost_->step();
    sayStopped();
}

std::optional<WindowGhost::Pose> WindowGhost::pose() const {
    // Nothing once the training stops.
    if (mode_ == GhostMode::Off || !ghost_ || !sandbox_.currentTarget()) return std::nullopt;
    Pose pose{ghost_->rotation(), ghostModeName(mode_)};
    if (mode_ == GhostMode::Run && run_)
        pose.label = fmt::format("{} {} s", runWord(), tickSecondsText(run_->verified.ticks));
    else if (const std::optional<int> accepted = ghost_->acceptedTick())
        pose.label = fmt::format("{} {} s", ghostModeName(mode_), tickSecondsText(*accepted));
    return pose;
}

// The ghost is dropped but not replaced: update() begins the next one once there is a target.
// mode_ and run_ outlast the round.
void WindowGhost::roundStarted(const Rotator&) {
    ghost_.reset();
    begun_ = false;
    ++round_;
}

void WindowGhost::ticked(AirInput, Steerer) {
    if (!ghost_ || ghost_->stopped()) return;
    ghost_->step();
    sayStopped();
}

void WindowGhost::sayStopped() {
    // Both ticked() and adopt() come here, and saidStop_ keeps the message to one a ghost. A run
    // that stopped without being accepted sets the flag and says nothing.
    if (!ghost_->stopped() || saidStop_) return;
    saidStop_ = true;
    const std::string round = packRound_ > 0 ? fmt::format("pack round {}", packRound_) : "random round";
    if (const std::optional<int> accepted = ghost_->acceptedTick()) {
        say(fmt::format("ghost {}: {} accepted on tick {} ({} s)", ghostModeName(mode_), round, *accepted,
                        tickSecondsText(*accepted)));
    }
}

void WindowGhost::roundEnded(const RoundReport&, std::optional<Rotator>) {}

ScreenBox drawGhostLabel(ImDrawList* list, const WindowGhost::Pose& pose, const LabelSurroundings& around) {
    return drawLabelCard(list, pose.label,
                         IM_COL32(static_cast<int>(ghostColour[0]), static_cast<int>(ghostColour[1]),
                                  static_cast<int>(ghostColour[2]), 255),
                         around);
}

}  // namespace sandbox
