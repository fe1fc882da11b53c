#include "round_estimate.h"

#include "autopilot.h"
#include "round_plans.h"
#include "round_record.h"

namespace sandbox {

namespace {

// Feedback steering past the plan's end in the autopilot's run (1 s): the plan is accepted on two
// ticks in a row within a narrower margin, so the run is accepted well before.
constexpr int feedbackTailTicks = 120;

// One tick of `input` on `car`, as the sandbox turns it.
void turn(TurnStart& car, AirInput input) {
    car.air.angularVelocity = toVec3(car.angularVelocity);
    turnCar(car.air, car.angularVelocity, car.rotation, input);
}

// The car and the inputs of the autopilot's ticks before its plan.
TurnStart beforePlan(const Rotator& start, const Quat& target, std::vector<AirInput>* inputs) {
    TurnStart car = atRest(start);
    const AirInput none = quantised(AirInput{});
    turn(car, none);
    if (inputs) inputs->push_back(none);
    for (int tick = 1; tick < planTakeUpTicks; ++tick) {
        const AirInput input = feedbackTick(car, target);
        if (inputs) inputs->push_back(input);
    }
    car.air.angularVelocity = toVec3(car.angularVelocity);
    return car;
}

}  // namespace

AirInput feedbackTick(TurnStart& car, const Quat& target) {
    car.air.angularVelocity = toVec3(car.angularVelocity);
    const AirInput input = quantised(steerTo(target, car.air));
    turn(car, input);
    return input;
}

TurnStart autopilotPlanStart(const Rotator& start, const Quat& target) { return beforePlan(start, target, nullptr); }

std::vector<AirInput> autopilotInputs(const Rotator& start, const Quat& target,
                                      const std::optional<TurnSolution>& plan) {
    std::vector<AirInput> inputs;
    TurnStart car = beforePlan(start, target, &inputs);
    const int planTicks = plan ? plan->ticks : 0;
    for (int index = 0; index < planTicks; ++index) {
        const AirInput input = quantised(inputAt(plan->plan, index));
        turn(car, input);
        inputs.push_back(input);
    }
    for (int tick = 0; tick < feedbackTailTicks; ++tick) inputs.push_back(feedbackTick(car, target));
    return inputs;
}

std::optional<ParInfo> roundEstimate(const Rotator& start, const Quat& target, int difficulty) {
    return roundEstimate(start, target, difficulty, planTurn(autopilotPlanStart(start, target), target));
}

std::optional<ParInfo> roundEstimate(const Rotator& start, const Quat& target, int difficulty,
                                     const std::optional<TurnSolution>& plan) {
    return estimatePar(start, target, difficulty, autopilotInputs(start, target, plan));
}

}  // namespace sandbox
