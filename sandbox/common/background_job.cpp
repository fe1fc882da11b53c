#include "background_job.h"

#include <utility>

namespace sandbox {

BackgroundJob::BackgroundJob()
    : worker_([this] { return jobHandedOver(); }, [this](Worker::Lock& lock) { runJob(lock); },
              WorkerPriority::Lowered) {}

// A job the worker runs or has yet to take is given up; the worker's destructor waits for it.
// Without threads a job not finished is dropped.
BackgroundJob::~BackgroundJob() { worker_.stop(); }

void BackgroundJob::start(std::function<void()> job) {
    {
        // A job the worker has not taken yet is replaced; one it runs ends before it takes this.
        const Worker::Lock lock = worker_.lock();
        job_ = std::move(job);
    }
    pending_ = true;
    // Without threads the job waits for finish(), which runs it on the caller's thread.
    if constexpr (threaded) worker_.wake();
}

void BackgroundJob::setPriority(WorkerPriority priority) { worker_.setPriority(priority); }

bool BackgroundJob::done() {
    if (!pending_) return false;
    // Without threads the job is still handed over until finish() runs it.
    const Worker::Lock lock = worker_.lock();
    return !job_ && !running_;
}

void BackgroundJob::finish() {
    if (!pending_) return;
    Worker::Lock lock = worker_.lock();
    worker_.waitUntil(lock, [this] { return !job_ && !running_; });
    pending_ = false;
}

bool BackgroundJob::givenUp() { return Worker::stopRequested(); }

void BackgroundJob::runJob(Worker::Lock& lock) {
    std::function<void()> job = std::exchange(job_, nullptr);
    running_ = true;
    lock.unlock();
    job();
    lock.lock();
    running_ = false;
}

}  // namespace sandbox
