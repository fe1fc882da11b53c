#include "round_plans.h"

#include "round_estimate.h"
#include "round_record.h"

#include "console_names.h"

#include <bit>
#include <utility>

namespace sandbox {

namespace {

// Plans kept at most; past this the cache starts again (a pack has ten rounds).
constexpr std::size_t cachedPlansAtMost = 256;

}  // namespace

TurnStart afterFeedback(TurnStart car, const ArrowView& arrow, int ticks) {
    const Quat target = targetOrientation(arrow);
    for (int tick = 0; tick < ticks; ++tick) feedbackTick(car, target);
    car.air.angularVelocity = toVec3(car.angularVelocity);
    return car;
}

bool sameCar(const TurnStart& a, const TurnStart& b) {
    const Quat& p = a.air.orientation;
    const Quat& q = b.air.orientation;
    const Vec3& u = a.air.angularVelocity;
    const Vec3& v = b.air.angularVelocity;
    return p.w == q.w && p.x == q.x && p.y == q.y && p.z == q.z && u.x == v.x && u.y == v.y && u.z == v.z &&
           a.angularVelocity.X == b.angularVelocity.X && a.angularVelocity.Y == b.angularVelocity.Y &&
           a.angularVelocity.Z == b.angularVelocity.Z && a.rotation.Pitch == b.rotation.Pitch &&
           a.rotation.Yaw == b.rotation.Yaw && a.rotation.Roll == b.rotation.Roll;
}

RoundPlans::PlanKey RoundPlans::keyOf(const TurnStart& car, const Quat& target) {
    const double values[] = {car.air.orientation.w,
                             car.air.orientation.x,
                             car.air.orientation.y,
                             car.air.orientation.z,
                             car.air.angularVelocity.x,
                             car.air.angularVelocity.y,
                             car.air.angularVelocity.z,
                             static_cast<double>(car.angularVelocity.X),
                             static_cast<double>(car.angularVelocity.Y),
                             static_cast<double>(car.angularVelocity.Z),
                             static_cast<double>(car.rotation.Pitch),
                             static_cast<double>(car.rotation.Yaw),
                             static_cast<double>(car.rotation.Roll),
                             target.w,
                             target.x,
                             target.y,
                             target.z};
    static_assert(std::size(values) == std::tuple_size_v<PlanKey>);
    PlanKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = std::bit_cast<std::uint64_t>(values[i]);
    return key;
}

void RoundPlans::setTiming(PlanTiming timing) {
    timing_ = timing;
    // Never waited for on a frame, so the frame's drawing (the display's threads too) comes first.
    if (timing == PlanTiming::WhenReady) job_.setPriority(WorkerPriority::Background);
}

void RoundPlans::ask(const PlanQuestion& question) {
    drop();
    if (!question.wantsEstimate && !question.wantsPlan) return;
    estimateOutstanding_ = question.wantsEstimate;
    planOutstanding_ = question.wantsPlan;
    ticksSinceAsked_ = 0;
    target_ = targetOrientation(question.arrow);
    planFromCache_ = false;
    if (question.wantsPlan) {
        plannedCar_ = afterFeedback(question.car, question.arrow, planTakeUpTicks - 1);
        planKey_ = keyOf(plannedCar_, target_);
        planFromCache_ = cache_.contains(planKey_);
    }
    planMade_ = question.wantsPlan && !planFromCache_;
    results_ = std::make_shared<Results>();
    collected_ = !planMade_ && !question.wantsEstimate;
    if (collected_) return;
    // The plan already made for this car, if it came from the cache.
    std::optional<TurnSolution> cached;
    if (planFromCache_) cached = cache_.at(planKey_);
    job_.start([results = results_, car = plannedCar_, target = target_, start = question.roundStart,
                makePlan = planMade_, planned = question.wantsPlan, makeEstimate = question.wantsEstimate, cached] {
        // The plan first: it is needed at the take-up tick, the estimate may come later.
        if (makePlan) results->plan = planTurn(car, target);
        if (!makeEstimate) return;
        // The estimate tries the autopilot's run of the round from its start: the plan just made
        // where the autopilot plays from that start (as it does unless something else steered).
        const TurnStart pilotStart = autopilotPlanStart(start, target);
        const bool same = planned && sameCar(pilotStart, car);
        results->estimate = roundEstimate(start, target, defaultDifficulty,
                                          !same      ? planTurn(pilotStart, target)
                                          : makePlan ? results->plan
                                                     : cached);
    });
}

void RoundPlans::drop() {
    estimateOutstanding_ = false;
    planOutstanding_ = false;
}

void RoundPlans::collect() {
    if (collected_) return;
    job_.finish();
    collected_ = true;
    if (!planMade_) return;
    if (cache_.size() >= cachedPlansAtMost) cache_.clear();
    cache_.emplace(planKey_, results_->plan);
}

RoundPlans::TakenUp RoundPlans::tick(const TurnStart& car) {
    TakenUp taken;
    if (!estimateOutstanding_ && !planOutstanding_) return taken;
    if (++ticksSinceAsked_ < planTakeUpTicks) return taken;
    if (!collected_ && ((waits() && ticksSinceAsked_ == planTakeUpTicks) || job_.done())) collect();
    if (planOutstanding_) {
        planOutstanding_ = false;
        taken.target = target_;
        std::optional<TurnSolution> plan;
        // A plan made for another car than the one there is (inputs fed, a command) is no plan.
        if (collected_ && sameCar(car, plannedCar_)) plan = cache_.at(planKey_);
        taken.plan = plan;
    }
    if (estimateOutstanding_ && collected_) {
        estimateOutstanding_ = false;
        taken.estimate = results_->estimate;
        taken.estimateTaken = true;
    }
    return taken;
}

bool RoundPlans::waits() const { return timing_ == PlanTiming::AtTakeUpTick || !BackgroundJob::threaded; }

std::optional<std::optional<ParInfo>> RoundPlans::estimateNow() {
    if (!estimateOutstanding_) return std::nullopt;
    if (!collected_ && !waits() && !job_.done()) {
        // The frame that ends the round does not wait for it: the round goes without.
        estimateOutstanding_ = false;
        return std::nullopt;
    }
    collect();
    estimateOutstanding_ = false;
    return results_->estimate;
}

}  // namespace sandbox
