// The worker a BackgroundJob runs its jobs on: at what priority, against the caller's own, and
// what a job in progress is told as its owner goes.
#include "background_job.h"

#include <gtest/gtest.h>

#if QUELMARA_THREADS
#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(BackgroundJob, AJobInProgressIsToldItIsGivenUpOnlyAsItsOwnerGoes) {
    EXPECT_FALSE(sandbox::BackgroundJob::givenUp()) << "outside a job";
    std::atomic<bool> running{false};
    bool givenUpAtFirst = true;
    bool givenUpAtLast = false;
    {
        sandbox::BackgroundJob job;
        job.start([&] {
            givenUpAtFirst = sandbox::BackgroundJob::givenUp();
            running = true;
            // Bounded, so that a job never told ends the test with a failure, not a hang.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!sandbox::BackgroundJob::givenUp() && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            givenUpAtLast = sandbox::BackgroundJob::givenUp();
        });
        while (!running) std::this_thread::yield();
        EXPECT_FALSE(sandbox::BackgroundJob::givenUp()) << "the owner's thread runs no job";
    }
    EXPECT_FALSE(givenUpAtFirst);
    EXPECT_TRUE(givenUpAtLast);
}

}  // namespace
#endif

#if defined(__linux__) && QUELMARA_THREADS
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace {

struct Scheduling {
    int policy = -1;
    int niceness = 0;
};

Scheduling thisThreadsScheduling() {
    Scheduling scheduling;
    sched_param param{};
    EXPECT_EQ(pthread_getschedparam(pthread_self(), &scheduling.policy, &param), 0);
    scheduling.niceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return scheduling;
}

Scheduling schedulingOfNextJob(sandbox::BackgroundJob& job) {
    Scheduling seen;
    job.start([&seen] { seen = thisThreadsScheduling(); });
    job.finish();
    return seen;
}

// A worker runs below its caller and never in the idle class, which a machine with every core busy
// would starve.
TEST(BackgroundJob, RunsBelowItsCallerNeverOnlyWhenIdleLeavingTheCallerAsItWas) {
    const Scheduling caller = thisThreadsScheduling();
    ASSERT_EQ(caller.policy, SCHED_OTHER) << "the test must start from an ordinary thread";
    const auto steps = [&caller](int more) { return std::min(caller.niceness + more, 19); };
    {
        sandbox::BackgroundJob job;
        const Scheduling lowered = schedulingOfNextJob(job);
        EXPECT_EQ(lowered.policy, SCHED_OTHER);
        EXPECT_EQ(lowered.niceness, steps(sandbox::loweredNicenessSteps));
        // Asked for the background's, it stays where it is: a thread is never raised.
        job.setPriority(sandbox::WorkerPriority::Background);
        EXPECT_EQ(schedulingOfNextJob(job).niceness, steps(sandbox::loweredNicenessSteps));
    }
    sandbox::BackgroundJob job;
    job.setPriority(sandbox::WorkerPriority::Background);
    const Scheduling background = schedulingOfNextJob(job);
    EXPECT_EQ(background.policy, SCHED_OTHER);
    EXPECT_EQ(background.niceness, steps(sandbox::backgroundNicenessSteps));
    job.setPriority(sandbox::WorkerPriority::Lowered);
    EXPECT_EQ(schedulingOfNextJob(job).niceness, steps(sandbox::loweredNicenessSteps));

    const Scheduling after = thisThreadsScheduling();
    EXPECT_EQ(after.policy, caller.policy);
    EXPECT_EQ(after.niceness, caller.niceness);
}

}  // namespace
#endif
