// One job at a time done off the caller's thread: on a worker thread where the build has threads,
// or, where it has none (QUELMARA_THREADS defined 0, as in the browser), in the caller's own
// thread once it asks for the result. Either way the job is the same code; only when it runs
// differs, so a caller that takes results at fixed points sees the same results in both builds.
#pragma once

#include "worker.h"
#include "worker_priority.h"

#include <functional>

namespace sandbox {

class BackgroundJob {
public:
    // The worker starts at WorkerPriority::Lowered.
    BackgroundJob();
    // Tells a job in progress it is given up (givenUp()), waits for it, then ends the worker.
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Whether jobs run on a worker thread; if not, finish() runs them.
    static constexpr bool threaded = buildHasThreads;

    // Hands a job over; never waits. A job still pending is given up: dropped if the worker has
    // not begun it, else left to end on its own while the new one waits its turn (so it must keep
    // what it writes to itself). The job must not touch what the caller uses until finish()
    // returns.
    void start(std::function<void()> job);
    // The priority the worker takes on before its next job, if that is lower than its own:
    // Background where the caller never waits for a job on a frame. Nothing without threads.
    void setPriority(WorkerPriority priority);
    // A job was started and finish() has not been called since.
    bool pending() const { return pending_; }
    // The pending job (and any given up before it) is done, so finish() will not wait. Never true
    // without threads.
    [[nodiscard]] bool done();
    // Waits for the pending job (runs it here, without threads); afterwards what it wrote may be
    // read. Nothing to do when none is pending.
    void finish();

    // Inside a job on a worker: whether its owner is going and will never read what it makes, so
    // a long job may end early with what it has. Under a load that fills every core a job may get
    // little processor, and its owner still waits for it as it goes: a long search checks this now
    // and then. False anywhere else, and always without threads.
    static bool givenUp();

private:
    // Whether the worker has a job to take; with its lock.
    bool jobHandedOver() const { return static_cast<bool>(job_); }
    // Takes the job handed over and runs it, without the worker's lock while it runs.
    void runJob(Worker::Lock& lock);

    bool pending_ = false;
    std::function<void()> job_;  // handed over, not yet taken by the worker
    bool running_ = false;       // the worker has taken a job and not yet ended it
    Worker worker_;              // last: its thread starts once the rest is set up
};

}  // namespace sandbox
