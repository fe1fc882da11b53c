#include "background_job.h"

#include <optional>
#include <utility>

namespace sandbox {

#if QUELMARA_THREADS

namespace {

// The flag of the BackgroundJob whose worker this thread is; none on other threads.
thread_local const std::atomic<bool>* workersGivenUp = nullptr;

}  // namespace

BackgroundJob::BackgroundJob() : worker_([this] { work(); }) {}

BackgroundJob::~BackgroundJob() {
    givenUp_.store(true, std::memory_order_relaxed);
    finish();
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void BackgroundJob::start(std::function<void()> job) {
    {
        // A job the worker has not taken yet is replaced; one it runs ends before it takes this.
        const std::lock_guard lock(mutex_);
        job_ = std::move(job);
    }
    pending_ = true;
    changed_.notify_all();
}

void BackgroundJob::setPriority(WorkerPriority priority) {
    const std::lock_guard lock(mutex_);
    priority_ = priority;
}

bool BackgroundJob::done() {
    if (!pending_) return false;
    const std::lock_guard lock(mutex_);
    return !job_ && !running_;
}

void BackgroundJob::finish() {
    if (!pending_) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !job_ && !running_; });
    pending_ = false;
}

bool BackgroundJob::givenUp() { return workersGivenUp && workersGivenUp->load(std::memory_order_relaxed); }

void BackgroundJob::work() {
    workersGivenUp = &givenUp_;
    std::optional<WorkerPriority> applied;  // the priority last taken on, once a job asked for it
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || job_; });
        if (!job_) return;  // stopping, and nothing left to do
        std::function<void()> job = std::exchange(job_, nullptr);
        running_ = true;
        const WorkerPriority priority = priority_;
        lock.unlock();
        if (applied != priority) {
            lowerThisThreadsPriority(priority);
            applied = priority;
        }
        job();
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

#else

BackgroundJob::BackgroundJob() = default;

BackgroundJob::~BackgroundJob() = default;

void BackgroundJob::start(std::function<void()> job) {
    job_ = std::move(job);
    pending_ = true;
}

void BackgroundJob::setPriority(WorkerPriority) {}

bool BackgroundJob::done() { return false; }

bool BackgroundJob::givenUp() { return false; }

void BackgroundJob::finish() {
    if (!pending_) return;
    pending_ = false;
    std::exchange(job_, nullptr)();
}

#endif

}  // namespace sandbox
