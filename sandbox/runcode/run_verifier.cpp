#include "run_verifier.h"

#include "entropy_tap.h"
#include "random_draws.h"
#include "round_replay.h"

#include "console_names.h"
#include "training_state.h"

#include <fmt/format.h>

namespace sandbox {

namespace {

// A round won on the way ends within this many frames: its target is shown on its first, and the
// plugin checks every second.
constexpr int framesPerRoundOnTheWay = 4;
// How far beside its target a round on the way puts the car, in angle units (about 1.1 degrees) of
// pitch, toward level, and of roll: the plugin's check works each of its two angles out by acos of
// a dot product, which for a direction not turned at all can come out just above 1 and so never
// accept the car. The pitch turns the nose by that much whatever the target, the roll and the
// pitch together the roof by that much or a little more (at most 1.6 degrees, well inside the
// narrowest margin); one angle alone leaves the nose or the roof nearly where it was for some
// targets (a yaw where the target points nearly straight up or down, a pitch where it is rolled a
// quarter turn), which a random round's target on the way sometimes is.
constexpr int besideTarget = 200;

}  // namespace

// What the sandbox saw of the rounds while the verifier played.
class RunVerifier::Watch : public RoundListener {
public:
    void roundStarted(const Rotator&) override {}
    void ticked(AirInput, Steerer) override {}
    void roundEnded(const RoundReport& report, std::optional<Rotator> drawn) override {
        ended = report.ticks;
        target = drawn;
    }
    std::optional<int> ended;
    std::optional<Rotator> target;
};

host::Expected<std::unique_ptr<RunVerifier>> RunVerifier::load(const std::filesystem::path& plugin) {
    auto sandbox = std::make_unique<Sandbox>(std::filesystem::path());
    std::string said;
    sandbox->host().console().setLogSink([&said](const std::string& line) {
        if (said.empty()) said = line;
    });
    if (!sandbox->loadPlugin(plugin)) {
        return host::failure(said.empty() ? "the plugin cannot be loaded" : said);
    }
    sandbox->host().console().setLogSink([](const std::string&) {});
    // The autopilot never steers a verified run, and the round's par is not asked: nothing waits
    // for the plans the sandbox makes as a round begins.
    sandbox->setPlanTiming(PlanTiming::WhenReady);
    return std::make_unique<RunVerifier>(Key{}, std::move(sandbox), plugin);
}

RunVerifier::RunVerifier(Key, std::unique_ptr<Sandbox> sandbox, std::filesystem::path plugin)
    : sandbox_(std::move(sandbox)), plugin_(std::move(plugin)), watch_(std::make_unique<Watch>()) {
    pluginName_ = sandbox_->host().loadedPlugins().front();
    sandbox_->addRoundListener(watch_.get());
}

RunVerifier::~RunVerifier() { sandbox_->removeRoundListener(watch_.get()); }

// Each round on the way is won at once: from its first frame that shows its target on, the car
// is put beside it (as sandbox_rotation puts it, with no console line to parse), and the plugin
// ends the round on its next check.
bool RunVerifier::winRounds(int atLeast, int packRound) {
    for (int won = 0; won < atLeast || (packRound > 0 && sandbox_->markedRow() != packRound);) {
        const int before = sandbox_->roundsEnded();
        for (int frame = 0; sandbox_->roundsEnded() == before; ++frame) {
            if (frame > framesPerRoundOnTheWay) return false;
            sandbox_->runFrame();
            const std::optional<Rotator> target = sandbox_->currentTarget();
            if (target && sandbox_->roundsEnded() == before) {
                const int pitch = target->Pitch > 0 ? target->Pitch - besideTarget : target->Pitch + besideTarget;
                const int roll = target->Roll > 0 ? target->Roll - besideTarget : target->Roll + besideTarget;
                if (!sandbox_->turnCarTo(Rotator{pitch, target->Yaw, roll})) return false;
            }
        }
        if (++won > static_cast<int>(packRoundCount) + 1) return false;
    }
    return true;
}

// The plugin can end a round only on every second frame, counted across rounds; a won round
// leaves the count so that the next round can end on its even frames, and one frame more of that
// round so that a round the start command sets up next can end on its odd frames. So the training
// is started and a round won first, whatever the runs before left: then an even claimed length is
// the round that follows (or a later row's, more rounds won), an odd one a round set up straight
// by the start command after one frame more.
host::Expected<> RunVerifier::reachRound(const RunCode& run, const std::vector<std::uint8_t>& setUp) {
    const bool followsAWin = run.ticks % 2 == 0;
    const bool random = run.mode != DefaultPack;
    // The start command sets up the pack's first row; any other follows a won round.
    if (!followsAWin && !random && run.packRound != 1) {
        return host::failure(
            fmt::format("a round of pack row {} cannot end on an odd tick, as {} claims", run.packRound, run.ticks));
    }
    sandbox_->runLine(console_names::startCommand);
    bool reached = true;
    if (!followsAWin) {
        reached = winRounds(1, 0);
        sandbox_->runFrame();
        if (random) entropy::feed(setUp);
        sandbox_->runLine(console_names::startCommand);
    } else {
        if (random) entropy::feed(setUp);
        reached = winRounds(1, random ? 0 : run.packRound);
    }
    entropy::stopFeeding();
    if (!reached) return host::failure("the training could not be brought to its round");
    return {};
}

host::Expected<VerifiedRun> RunVerifier::verify(const RunCode& run) {
    if (run.mode != DefaultPack && !entropy::tapped()) {
        return host::failure(
            "this build cannot hand the plugin the random numbers a random round was set up with (pack rounds verify)");
    }
    host::Host& host = sandbox_->host();
    // Loaded once for all runs; a console line of a run's cannot unload it, but be sure.
    if (host.plugin(pluginName_) == nullptr && !sandbox_->loadPlugin(plugin_)) {
        return host::failure("the plugin cannot be loaded again");
    }
    const auto set = [&host](const char* name, const std::string& value) {
        if (const pluginsdk::ObjectId id = host.console().find(name)) host.console().setValue(id, value);
    };
    set(console_names::bestTimes, unbeatableBestTimes);
    set(console_names::enabled, "1");
    set(console_names::lockTraining, "0");
    set(console_names::roundTimeLimit, std::to_string(roundTimeLimitBounds.highest));
    set(console_names::trainingMode, std::to_string(run.mode));
    set(console_names::difficulty, std::to_string(run.difficulty));
    // The bytes that make this build's plugin draw the run's numbers, or its bytes as they are.
    const host::Expected<std::vector<std::uint8_t>> setUp = setUpBytes(run.mode, run.draws, run.entropy);
    if (!setUp) return host::failure(fmt::format("the code is damaged ({})", setUp.error().message));
    sandbox_->setInput(AirInput{});
    if (const host::Expected<> reached = reachRound(run, *setUp); !reached) return tl::unexpected(reached.error());

    // The car as the plugin set the round up: a round the start command sets up is placed by the
    // command, and the sandbox takes its rotation up only on the run's first frame.
    VerifiedRun verified{run.mode, run.packRound, run.difficulty, run.ticks, 0.0, sandbox_->host().game().car.rotation,
                         {}};
    sandbox_->setAutopilot(false);
    sandbox_->feedInputs(decodeInputs(run.inputs));
    watch_->ended.reset();
    for (int tick = 0; tick < run.ticks + replayGraceTicks && !watch_->ended; ++tick) sandbox_->runFrame();
    sandbox_->feedInputs({});
    if (!watch_->ended) {
        return host::failure(
            fmt::format("the round did not end within {} ticks (claimed {})", run.ticks + replayGraceTicks, run.ticks));
    }
    if (*watch_->ended != run.ticks) {
        return host::failure(
            fmt::format("the plugin ended the round on tick {}, not the claimed {}", *watch_->ended, run.ticks));
    }
    verified.seconds = static_cast<double>(ticksInSeconds(run.ticks));
    verified.target = watch_->target.value_or(Rotator{});
    return verified;
}

host::Expected<VerifiedRun> verifyRunCode(RunVerifier& verifier, std::string_view code) {
    const host::Expected<RunCode> run = decodeRunCode(code);
    if (!run) return tl::unexpected(run.error());
    return verifier.verify(*run);
}

}  // namespace sandbox
