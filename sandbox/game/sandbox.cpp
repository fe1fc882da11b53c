#include "sandbox.h"
#include "round_estimate.h"
#include "window_variables.h"

#include "config_file.h"
#include "console.h"
#include "console_names.h"
#include "entropy_tap.h"
#include "game_values.h"
#include "line_reader.h"
#include "path_text.h"
#include "scene_values.h"
#include "text_lines.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace sandbox {

namespace {

// exec may run files that run files, up to this depth.
constexpr int maxExecDepth = 8;

// The part of a line before a '#' that stands outside quotes.
std::string_view withoutComment(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

// Gravity and velocity for an actor that nothing holds; it stops on the floor.
void fall(Vector& location, Vector& velocity, float gravity, float restHeight) {
    velocity.Z += static_cast<float>(static_cast<double>(gravity) * physicsSecondsPerTick);
    location.X += static_cast<float>(static_cast<double>(velocity.X) * physicsSecondsPerTick);
    location.Y += static_cast<float>(static_cast<double>(velocity.Y) * physicsSecondsPerTick);
    location.Z += static_cast<float>(static_cast<double>(velocity.Z) * physicsSecondsPerTick);
    if (location.Z < restHeight) {
        location.Z = restHeight;
        velocity.Z = 0.0f;
    }
}

}  // namespace

std::string describe(const RoundReport& report) {
    std::string line = fmt::format("Round {}: ", report.number);
    if (report.packRound > 0) line += fmt::format("pack round {}, ", report.packRound);
    line += tickSecondsText(report.ticks) + " s";
    if (report.newBest) line += ", new best";
    if (report.replay) line += ", replay";
    if (report.par) line += ", " + parText(*report.par);
    if (report.par && report.difficulty != 0 && report.difficulty != defaultDifficulty) {
        line += fmt::format(" at difficulty {}", defaultDifficulty);
    }
    return line;
}

Sandbox::Sandbox(std::filesystem::path configPath) {
    host_.setConfigPath(std::move(configPath));
    host_.game().freeplay = true;
    // Headless, the canvas projects through a camera on the held car; the window sets its own.
    host_.canvas().camera = host::Camera::lookingAt(holdPoint);
    registerCommands();
    registerWindowVariables(commands_);
    host_.console().setCommandGate([this] { return admitCommand(); });
}

bool Sandbox::loadPlugin(const std::filesystem::path& path) {
    if (!host_.loadPlugin(path)) return false;
    // Its random draws go through the tap (on Windows, once rand_s is diverted there).
    static_cast<void>(entropy::tapPluginSource());
    return true;
}

void Sandbox::loadConfig() {
    const std::filesystem::path& path = host_.configPath();
    if (path.empty()) return;
    auto opened = host::openRegularFileIfPresent(path);
    if (!opened) {
        host_.console().log(
            fmt::format("Cannot read the configuration file {}: {}", utf8Text(path), opened.error().message));
        return;
    }
    if (!*opened) return;
    host::LineReader reader((*opened)->get(), host::Console::maxLineBytes, host::maxReadFileBytes);
    int number = 0;
    while (const auto line = reader.next()) {
        ++number;
        if (line->tooLong) {
            host_.console().log(
                fmt::format("{}:{}: line of {} bytes skipped: too long", utf8Text(path), number, line->bytes));
            continue;
        }
        loadConfigLine(line->text, number, utf8Text(path));
    }
}

void Sandbox::loadConfigText(std::string_view text, std::string_view name) {
    int number = 0;
    host::forEachLine(text, [&](std::string_view line) { loadConfigLine(line, ++number, name); });
}

void Sandbox::loadConfigLine(std::string_view line, int number, std::string_view name) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view command = withoutComment(line);
    if (command.size() > host::Console::maxLineBytes) {
        host_.console().log(fmt::format("{}:{}: line of {} bytes skipped: too long", name, number, line.size()));
        return;
    }
    const auto commands = host::splitCommandLine(command);
    if (commands.empty()) return;
    host_.rememberConfigLine(command);
    const bool setsVariable = commands.size() == 1 && commands.front().size() >= 2 &&
                              host_.console().variable(commands.front().front()) != nullptr;
    if (!setsVariable) {
        host_.console().log(fmt::format("{}:{}: no known variable is set here, line skipped: {}", name, number, line));
        return;
    }
    host_.executeCommand(std::string(command));
}

void Sandbox::startTraining() {
    runLine(fmt::format("{} 1", console_names::enabled));
    runLine(console_names::startCommand);
}

void Sandbox::runLine(std::string_view line) {
    const std::string_view command = withoutComment(line);
    // Blank lines and bare separators run nothing; the console splits the rest.
    if (command.find_first_not_of(" \t\r\n\v\f;") == std::string_view::npos) return;
    // The outermost line carries the budget for everything it runs and execs.
    const bool outermost = !budget_;
    if (outermost) budget_.emplace();
    {
        const entropy::Scope plugin;
        ++level_;
        host_.executeCommand(std::string(command));
    }
    if (outermost) budget_.reset();
    leaveLevel();
}

void Sandbox::feedInputs(std::vector<AirInput> ticks) {
    fed_ = std::move(ticks);
    fedNext_ = 0;
}

void Sandbox::addRoundListener(RoundListener* listener) { listeners_.push_back(listener); }

void Sandbox::removeRoundListener(RoundListener* listener) { std::erase(listeners_, listener); }

void Sandbox::addPendingResults(PendingResults* results) { pendingResults_.push_back(results); }

void Sandbox::removePendingResults(PendingResults* results) { std::erase(pendingResults_, results); }

void Sandbox::takeResults(bool wait) {
    // A copy: taking results may say lines whose commands add or remove work.
    const std::vector<PendingResults*> pending = pendingResults_;
    for (PendingResults* results : pending) {
        if (std::find(pendingResults_.begin(), pendingResults_.end(), results) != pendingResults_.end())
            results->takeResults(wait);
    }
}

void Sandbox::atTopLevel(std::function<void()> task) {
    topLevelTasks_.push_back(std::move(task));
    if (level_ == 0) leaveLevel();
}

void Sandbox::leaveLevel() {
    if (level_ > 0) --level_;
    while (level_ == 0 && !topLevelTasks_.empty()) {
        const std::function<void()> task = std::move(topLevelTasks_.front());
        topLevelTasks_.erase(topLevelTasks_.begin());
        ++level_;
        task();
        --level_;
    }
}

bool Sandbox::admitCommand() { return admit(&LineBudget::commands, limits_.commands, "commands"); }

bool Sandbox::admitFrame() { return admit(&LineBudget::frames, limits_.frames, "frames"); }

bool Sandbox::admit(long long LineBudget::*used, long long limit, const char* what) {
    if (!budget_) return true;
    if (budget_->stopped) return false;
    if (stopAsked && stopAsked()) {
        budget_->stopped = true;
        return false;
    }
    long long& count = (*budget_).*used;
    if (count < limit) {
        ++count;
        return true;
    }
    budget_->stopped = true;
    host_.console().log(
        fmt::format("Line stopped: it ran {} {}, the most one line may run with all it execs", limit, what));
    return false;
}

bool Sandbox::runFile(const std::filesystem::path& path) {
    if (execDepth_ >= maxExecDepth) {
        host_.console().log(
            fmt::format("exec: {} not run, files run each other more than {} deep", utf8Text(path), maxExecDepth));
        return false;
    }
    auto opened = host::openRegularFileIfPresent(path);
    if (!opened || !*opened) {
        host_.console().log(opened ? fmt::format("exec: cannot read {}", utf8Text(path))
                                   : fmt::format("exec: cannot read {}: {}", utf8Text(path), opened.error().message));
        return false;
    }
    ++execDepth_;
    runLines((*opened)->get());
    --execDepth_;
    return true;
}

void Sandbox::runLines(std::FILE* stream) {
    host::LineReader reader(stream, host::Console::maxLineBytes);
    while (const auto line = reader.next()) {
        if ((budget_ && budget_->stopped) || (stopAsked && stopAsked())) return;
        if (line->tooLong) {
            host_.console().refuseLongLine(line->bytes);
        } else {
            runLine(line->text);
        }
    }
}

void Sandbox::adoptGivenRotation() {
    // A rotation given to the car (by the plugin or a command) replaces the simulated one.
    if (host_.game().rotationWrites() == rotationWritesSeen_) return;
    rotationWritesSeen_ = host_.game().rotationWrites();
    air_.orientation = fromRotator(host_.game().car.rotation);
    roundTicks_ = 0;
    for (RoundListener* listener : listeners_) listener->roundStarted(host_.game().car.rotation);
    roundStart_ = host_.game().car.rotation;
    arrowIsCurrent_ = false;
    pilot_.newRound();
    plans_.drop();
    estimate_.reset();
    estimated_ = false;
    plansAsked_ = false;
}

TurnStart Sandbox::carNow() {
    const host::GameWorld& game = host_.game();
    AirState now = air_;
    now.angularVelocity = toVec3(game.car.angularVelocity);
    return TurnStart{now, game.car.angularVelocity, game.car.rotation};
}

std::optional<ParInfo> Sandbox::currentPar() const {
    if (!arrow_) return std::nullopt;  // no round on screen
    if (markedRow_ > 0) return packParInfo(markedRow_ - 1);
    return estimate_;
}

std::optional<Rotator> Sandbox::currentTarget() const {
    if (!arrow_ || !arrowIsCurrent_) return std::nullopt;
    return toRotator(targetOrientation(*arrow_));
}

void Sandbox::stepGame() {
    host::GameWorld& game = host_.game();
    float pull = host::normalGravity;
    if (const host::Variable* variable = host_.console().variable(host::gravityVariable)) {
        // Read again only when its text changes: most frames see the same value. The variable has
        // no bounds and keeps any text: strtof reads its leading number (after white space, in
        // decimal or hexadecimal, or an infinity or NaN), and 0 when it starts with none.
        if (variable->value != gravityText_) {
            gravityText_ = variable->value;
            gravity_ = std::strtof(gravityText_.c_str(), nullptr);
        }
        pull = gravity_;
    }
    // The car turns by the inputs as the history keeps them, so that a round played back from
    // its record turns it the same way.
    const RoundPlans::TakenUp taken = plans_.tick(carNow());
    if (taken.estimateTaken) estimate_ = taken.estimate;
    if (taken.plan) pilot_.takePlan(*taken.plan, taken.target);
    AirInput input;
    Steerer by = steerer_;
    if (fedNext_ < fed_.size()) {
        input = fed_[fedNext_++];
    } else if (autopilot_) {
        if (arrow_) {
            input = pilot_.next(arrow_, arrowIsCurrent_, carNow());
        } else {
            input = held_;
        }
        by = Steerer::Autopilot;
    } else {
        input = held_;
    }
    input = quantised(input);
    if (!game.carId()) input = AirInput{};
    applied_ = input;
    for (RoundListener* listener : listeners_) listener->ticked(input, by);
    if (game.carId()) {
        air_.angularVelocity = toVec3(game.car.angularVelocity);
        turnCar(air_, game.car.angularVelocity, game.car.rotation, input);
        fall(game.car.location, game.car.velocity, pull, host::carRestHeight);
    }
    if (game.ballId()) fall(game.ball.location, game.ball.velocity, pull, host::ballRestHeight);
}

void Sandbox::runFrame() {
    {
        const entropy::Scope plugin;
        ++level_;
        frame();
    }
    leaveLevel();
}

void Sandbox::frame() {
    adoptGivenRotation();
    stepGame();
    host_.runQueuedClosures();
    adoptGivenRotation();
    const std::uint64_t writesBefore = host_.game().rotationWrites();
    host_.drawFrame();
    if (roundTicks_ < INT_MAX) ++roundTicks_;
    observeFrame(host_.game().rotationWrites() != writesBefore);
}

void Sandbox::observeFrame(bool roundEnded) {
    const DrawnDisplay drawn = display_.read(host_.canvas());
    const std::optional<ArrowView>& arrow = drawn.arrow;
    if (roundEnded) {
        RoundReport report;
        if (rounds_ < INT_MAX) ++rounds_;
        report.number = rounds_;
        report.packRound = markedRow_;
        report.ticks = roundTicks_;
        report.newBest = drawn.newBest;
        report.replay = drawn.replay;
        if (const pluginsdk::ObjectId difficulty = host_.console().find(console_names::difficulty)) {
            report.difficulty = host_.console().intValue(difficulty);
        }
        if (const auto estimate = plans_.estimateNow()) estimate_ = *estimate;
        report.par = currentPar();
        if (!report.par && !estimated_ && markedRow_ == 0 && drawn.markedRow == 0 && arrow && plans_.waits()) {
            // A random start can already meet its target: the round then ends on its first check,
            // before its arrow was current. Its estimate comes from the arrow this frame still draws.
            // A window does not make it on the frame: the round goes without, as one whose
            // estimate is late.
            report.par = roundEstimate(roundStart_, targetOrientation(*arrow), defaultDifficulty);
        }
        std::optional<Rotator> target;
        if (arrow) target = toRotator(targetOrientation(*arrow));
        for (RoundListener* listener : listeners_) listener->roundEnded(report, target);
        adoptGivenRotation();
        if (onRoundEnd) onRoundEnd(report);
    }
    markedRow_ = drawn.markedRow;
    arrow_ = arrow;
    // The frame that ends a round still draws the arrow of the round that ended.
    arrowIsCurrent_ = arrow_.has_value() && !roundEnded;
    if (arrowIsCurrent_ && !plansAsked_) {
        // The round's plans are made off the frame and taken up planTakeUpTicks later; the
        // autopilot steers by feedback meanwhile.
        plansAsked_ = true;
        estimated_ = markedRow_ == 0;
        if (autopilot_) pilot_.awaitPlan();
        plans_.ask(PlanQuestion{roundStart_, *arrow_, carNow(), estimated_, autopilot_});
    }
}

}  // namespace sandbox
