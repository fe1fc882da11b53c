// The worker a BackgroundJob runs its jobs on: at what priority, against the caller's own.
#include "background_job.h"

#include <gtest/gtest.h>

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

TEST(BackgroundJob, RunsBelowItsCallerAndGoesIdleWhenAskedLeavingTheCallerAsItWas) {
    const Scheduling caller = thisThreadsScheduling();
    ASSERT_EQ(caller.policy, SCHED_OTHER) << "the test must start from an ordinary thread";
    sandbox::BackgroundJob job;

    const Scheduling lowered = schedulingOfNextJob(job);
    EXPECT_EQ(lowered.policy, SCHED_OTHER);
    EXPECT_EQ(lowered.niceness, std::min(caller.niceness + sandbox::workerNicenessSteps, 19));

    job.setPriority(sandbox::WorkerPriority::Idle);
    EXPECT_EQ(schedulingOfNextJob(job).policy, SCHED_IDLE);
    // Asked for less again, it stays idle: a thread is never raised.
    job.setPriority(sandbox::WorkerPriority::Lowered);
    EXPECT_EQ(schedulingOfNextJob(job).policy, SCHED_IDLE);

    const Scheduling after = thisThreadsScheduling();
    EXPECT_EQ(after.policy, caller.policy);
    EXPECT_EQ(after.niceness, caller.niceness);
}

}  // namespace
#endif
