#include "round_coaching.h"

#include "run_sharing.h"

#include <utility>

namespace sandbox {

RoundCoaching::RoundCoaching(std::filesystem::path history)
    : path_(std::move(history)), work_(std::make_shared<CoachWork>()), code_(std::make_shared<SharedCode>()) {
    job_.setPriority(WorkerPriority::Background);  // the frame never waits for a round's coaching
}

void RoundCoaching::pick(std::int64_t id) {
    wanted_ = id;
    if (!job_.pending()) update();
}

void RoundCoaching::update() {
    if (job_.pending()) {
        if (BackgroundJob::threaded && !job_.done()) return;
        take();
    }
    if (wanted_ == 0 || wanted_ == shown_) return;
    work_->id = wanted_;
    job_.start([work = work_, code = code_, path = path_] {
        coachOnOwnConnection(*work, path);
        code->text = work->history ? shareRun(*work->history, work->id) : host::failure("");
    });
}

void RoundCoaching::waitUntilReady() {
    while (wanted_ != 0 && wanted_ != shown_) {
        if (!job_.pending()) update();
        if (job_.pending()) take();
    }
}

void RoundCoaching::take() {
    job_.finish();
    shown_ = work_->id;
    laidOut_ = false;
    if (work_->outcome) {
        coached_ = std::move(*work_->outcome);
        lines_ = coachLines(*coached_);
        problem_.clear();
    } else {
        coached_.reset();
        lines_.clear();
        problem_ = std::move(work_->outcome.error().message);
    }
    work_->outcome = host::failure("");
    if (code_->text) {
        runCode_ = std::move(*code_->text);
    } else {
        runCode_.reset();
    }
    code_->text = host::failure("");
}

const CoachChartLayout& RoundCoaching::layout(float width, float height) {
    if (coached_ && (!laidOut_ || width != laidOutWidth_ || height != laidOutHeight_)) {
        layout_ = layoutCoachChart(*coached_, ChartArea{0.0f, 0.0f, width, height});
        laidOutWidth_ = width;
        laidOutHeight_ = height;
        laidOut_ = true;
    }
    return layout_;
}

}  // namespace sandbox
