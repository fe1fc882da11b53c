#include "worker.h"

#include <optional>
#include <utility>

namespace sandbox {

#if QUELMARA_THREADS

namespace {

// The stop token of the Worker whose thread this is; none on other threads.
thread_local const std::stop_token* workersStop = nullptr;

}  // namespace

Worker::Worker(Ready ready, Step step, WorkerPriority priority)
    : ready_(std::move(ready)),
      step_(std::move(step)),
      priority_(priority),
      thread_([this](const std::stop_token& stop) { work(stop); }) {}

// The thread ends its last steps before std::jthread's destructor joins it.
Worker::~Worker() { stop(); }

void Worker::wake() { changed_.notify_all(); }

void Worker::waitUntil(Lock& lock, const std::function<bool()>& done) {
    changed_.wait(lock, [&done] { return done(); });
}

void Worker::setPriority(WorkerPriority priority) {
    const Lock held(mutex_);
    priority_ = priority;
}

void Worker::stop() { thread_.request_stop(); }

bool Worker::stopRequested() { return workersStop && workersStop->stop_requested(); }

void Worker::work(const std::stop_token& stop) {
    workersStop = &stop;
    std::optional<WorkerPriority> applied;  // the priority last taken on
    Lock lock(mutex_);
    // Once stop is requested, the wait ends at once, with whether a step is still ready.
    while (changed_.wait(lock, stop, [this] { return ready_(); })) {
        if (applied != priority_) {
            // Not with the lock held: a thread that goes idle would keep its owner waiting.
            applied = priority_;
            lock.unlock();
            lowerThisThreadsPriority(*applied);
            lock.lock();
            continue;  // what is ready may have changed meanwhile
        }
        step_(lock);
        changed_.notify_all();
    }
}

#else

Worker::Worker(Ready ready, Step step, WorkerPriority) : ready_(std::move(ready)), step_(std::move(step)) {}

Worker::~Worker() = default;

void Worker::wake() {
    Lock lock(mutex_);
    takeReadySteps(lock);
}

void Worker::waitUntil(Lock& lock, const std::function<bool()>& done) {
    while (!done() && ready_()) step_(lock);
}

void Worker::setPriority(WorkerPriority) {}

void Worker::stop() {}

bool Worker::stopRequested() { return false; }

void Worker::takeReadySteps(Lock& lock) {
    while (ready_()) step_(lock);
}

#endif

}  // namespace sandbox
