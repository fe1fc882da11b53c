#include "round_run.h"

#include "par.h"
#include "round_estimate.h"

#include "console_names.h"
#include "default_pack.h"
#include "orientation_check.h"

namespace sandbox {

namespace {

bool checkedOn(CheckTicks checks, int tick) {
    return checks == CheckTicks::TwoInARow || (tick % 2 == 1) == (checks == CheckTicks::Odd);
}

std::optional<int> firstTick(const RoundRun& run, bool (*within)(const RunTick&, float margin)) {
    for (std::size_t i = 0; i < run.ticks.size(); ++i) {
        if (within(run.ticks[i], run.setup.marginRadians)) return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

// An estimate's plan was searched against the target as an orientation; the run judges it by the
// target's rotation record, as the plugin does, which may accept it a tick or two away.
constexpr int parSlackTicks = 2;

std::optional<ParPlan> estimateParPlan(const Rotator& start, const Rotator& target, const ParInfo& estimate,
                                       int difficulty) {
    if (!estimate.plan && estimate.inputs.empty()) return std::nullopt;  // feedback steering's tick alone
    const TurnProblem problem = estimateProblem(start, fromRotator(target), difficulty);
    return ParPlan{RunSetup{start, target, problem.test.margin(), problem.checks},
                   estimate.plan.value_or(TurnPlan{}),
                   estimate.ticks,
                   true,
                   estimate.inputs,
                   difficulty};
}

}  // namespace

std::optional<int> RoundRun::noseWithinTick() const {
    return firstTick(*this, [](const RunTick& t, float margin) { return t.noseError < margin; });
}

std::optional<int> RoundRun::roofWithinTick() const {
    return firstTick(*this, [](const RunTick& t, float margin) { return t.roofError < margin; });
}

std::optional<int> RoundRun::bothWithinTick() const {
    return firstTick(*this, [](const RunTick& t, float margin) {
        return withinMargin(OrientationErrors{t.noseError, t.roofError}, margin);
    });
}

// Only the test's angles are asked for: the margin is the setup's.
RunStepper::RunStepper(const RunSetup& setup) : setup_(setup), test_(setup.target, 0) {
    const TurnStart start = atRest(setup.start);
    air_ = start.air;
    spin_ = start.angularVelocity;
    rotation_ = start.rotation;
}

RunTick RunStepper::step(AirInput input) {
    air_.angularVelocity = toVec3(spin_);  // the spin as the game keeps it
    turnCar(air_, spin_, rotation_, input);
    ++tick_;
    // The angles as the plugin works them out from its own target record.
    const OrientationErrors angles = test_.angles(rotation_);
    accepted_ = checkedOn(setup_.checks, tick_) && withinMargin(angles, setup_.marginRadians);
    return RunTick{input, rotation_, air_.orientation, angles.nose, angles.underside};
}

RoundRun playRun(const RunSetup& setup, const RunInputs& inputs) {
    RoundRun run{setup, {}, std::nullopt};
    RunStepper stepper(setup);
    for (int index = 0;; ++index) {
        const std::optional<AirInput> input = inputs(index);
        if (!input) break;
        run.ticks.push_back(stepper.step(*input));
        if (stepper.accepted()) {
            run.acceptedTick = stepper.ticks();
            break;
        }
    }
    return run;
}

RoundRun playPlan(const RunSetup& setup, const TurnPlan& plan, int limitTicks) {
    return playRun(setup, [&plan, limitTicks](int index) -> std::optional<AirInput> {
        if (index >= limitTicks) return std::nullopt;
        return inputAt(plan, index);
    });
}

RunSetup recordedSetup(const RoundRecord& round) {
    return endedRoundSetup(round.start, round.target, round.difficulty, round.ticks);
}

RunSetup endedRoundSetup(const Rotator& start, const Rotator& target, int difficulty, int ticks) {
    return RunSetup{start, target, marginForDifficulty(difficulty),
                    ticks % 2 == 1 ? CheckTicks::Odd : CheckTicks::Even};
}

RoundRun recordedRun(const RoundRecord& round) {
    const std::vector<AirInput> inputs = decodeInputs(round.inputs);
    return playRun(recordedSetup(round), [&inputs](int index) -> std::optional<AirInput> {
        if (index >= static_cast<int>(inputs.size())) return std::nullopt;
        return inputs[static_cast<std::size_t>(index)];
    });
}

ParPlan packParPlan(int row) { return *packParPlan(row, defaultDifficulty); }

std::optional<ParPlan> packParPlan(int row, int difficulty) {
    const PackRound& round = defaultPack[static_cast<std::size_t>(row)];
    const std::optional<PackPar> par = packParAt(row, difficulty);
    if (!par) return std::nullopt;
    const TurnProblem problem = packProblem(row, difficulty);
    return ParPlan{RunSetup{round.start, round.target, problem.test.margin(), problem.checks},
                   par->plan,
                   par->ticks,
                   false,
                   {},
                   difficulty};
}

std::optional<ParPlan> parPlanFor(const RoundRecord& round) {
    return parPlanFor(round.packRound, round.start, round.target, round.difficulty);
}

std::optional<ParPlan> parPlanFor(int packRound, const Rotator& start, const Rotator& target) {
    return parPlanFor(packRound, start, target, defaultDifficulty);
}

std::optional<ParPlan> parPlanFor(int packRound, const Rotator& start, const Rotator& target, int difficulty) {
    if (packRound >= 1 && packRound <= static_cast<int>(packPars().size())) {
        return packParPlan(packRound - 1, difficulty);
    }
    const std::optional<ParInfo> estimate = roundEstimate(start, fromRotator(target), difficulty);
    if (!estimate) return std::nullopt;
    return estimateParPlan(start, target, *estimate, difficulty);
}

std::optional<ParPlan> estimateParPlan(const Rotator& start, const Rotator& target, const ParInfo& estimate) {
    return estimateParPlan(start, target, estimate, defaultDifficulty);
}

RoundRun parRun(const ParPlan& par) {
    if (par.inputs.empty()) return playPlan(par.setup, par.plan, par.ticks + parSlackTicks);
    return playRun(par.setup, [&par](int index) -> std::optional<AirInput> {
        if (index >= static_cast<int>(par.inputs.size())) return std::nullopt;
        return par.inputs[static_cast<std::size_t>(index)];
    });
}

}  // namespace sandbox
