// A thread of the sandbox's own that takes its owner's work one step at a time: it sleeps until
// its owner wakes it, takes every step then ready, at the priority its owner asked for, and ends
// once its owner stops it and no step is ready any more. The owner's state that the steps share
// is guarded by the worker's lock.
//
// Where the build has no threads (buildHasThreads false, as in the browser) there is no thread:
// wake() and waitUntil() take the ready steps on the calling thread, so the steps are the same
// code either way and only the thread they run on differs.
#pragma once

#include "build_threads.h"
#include "worker_priority.h"

#include <functional>
#include <mutex>

#if QUELMARA_THREADS
#include <condition_variable>
#include <stop_token>
#include <thread>
#endif

namespace sandbox {

class Worker {
public:
    using Lock = std::unique_lock<std::mutex>;
    // Whether a step can be taken now; called with the lock held.
    using Ready = std::function<bool()>;
    // One step of the work, called with the lock held by `lock`; it may let go of the lock while
    // it works, and holds it again when it returns.
    using Step = std::function<void(Lock& lock)>;

    // Starts the thread (none without threads). It takes on `priority` before its first step.
    Worker(Ready ready, Step step, WorkerPriority priority);
    // stop(), then waits for the thread to take its last steps and end.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Whether the steps run on a thread of the worker's own; if not, on the caller's.
    static constexpr bool threaded = buildHasThreads;

    // The lock on what the owner shares with the steps.
    [[nodiscard]] Lock lock() { return Lock(mutex_); }
    // Call without the lock after changing what ready() reads: the thread takes the steps now
    // ready; without threads they are taken here, now (so an owner whose work is to wait there
    // until it is asked for wakes the worker only where it is threaded).
    void wake();
    // Call with the lock held by `lock`: returns once done() holds, with the lock held. With
    // threads it waits for the thread's steps; without threads it takes the ready steps here
    // until done() holds (or none is ready).
    void waitUntil(Lock& lock, const std::function<bool()>& done);
    // The priority the thread takes on before its next step where it differs from the one it took
    // on last: a thread's priority is only ever lowered (lowerThisThreadsPriority). Call without
    // the lock. Nothing without threads.
    void setPriority(WorkerPriority priority);
    // Asks the thread to end: it takes the steps still ready (they can tell, stopRequested()) and
    // then ends, waiting for no more. Never waits itself; the destructor does. Nothing without
    // threads, where what is still ready is left untaken.
    void stop();

    // Inside a step on a worker's thread: whether its owner has stopped the worker. False
    // anywhere else, and always without threads.
    [[nodiscard]] static bool stopRequested();

private:
    std::mutex mutex_;
    const Ready ready_;
    const Step step_;
#if QUELMARA_THREADS
    // The thread's loop.
    void work(const std::stop_token& stop);

    std::condition_variable_any changed_;
    WorkerPriority priority_;  // to take on before the next step
    std::jthread thread_;      // last: it starts once the rest is set up
#else
    void takeReadySteps(Lock& lock);
#endif
};

}  // namespace sandbox
