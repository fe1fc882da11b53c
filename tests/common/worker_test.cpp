// The Worker's steps: which thread takes them, when its owner's wait ends, and what it takes as
// it is stopped.
#include "worker.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Worker, TakesEveryReadyStepAndTheOwnersWaitEndsOnceTheyAreDone) {
    int left = 0;
    int taken = 0;
    std::vector<std::thread::id> takenOn;
    std::vector<bool> toldToStop;
    sandbox::Worker worker([&left] { return left > 0; },
                           [&](sandbox::Worker::Lock& lock) {
                               --left;
                               lock.unlock();  // the step's own work, without the lock
                               takenOn.push_back(std::this_thread::get_id());
                               toldToStop.push_back(sandbox::Worker::stopRequested());
                               lock.lock();
                               ++taken;
                           },
                           sandbox::WorkerPriority::Lowered);
    {
        const sandbox::Worker::Lock lock = worker.lock();
        left = 3;
    }
    worker.wake();
    sandbox::Worker::Lock lock = worker.lock();
    worker.waitUntil(lock, [&taken] { return taken == 3; });
    EXPECT_EQ(left, 0);
    ASSERT_EQ(takenOn.size(), 3U);
    for (const std::thread::id on : takenOn)
        EXPECT_EQ(on == std::this_thread::get_id(), !sandbox::Worker::threaded) << "on the worker's own thread";
    EXPECT_EQ(toldToStop, std::vector<bool>(3, false));
    EXPECT_FALSE(sandbox::Worker::stopRequested()) << "outside a step";
}

}  // namespace

#if QUELMARA_THREADS
#include <atomic>
#include <chrono>

namespace {

TEST(Worker, StepsStillReadyAsItIsStoppedAreTakenAndToldSo) {
    std::atomic<bool> running{false};
    std::atomic<bool> stopped{false};
    int left = 2;
    std::vector<bool> toldToStop;
    {
        sandbox::Worker worker([&left] { return left > 0; },
                               [&](sandbox::Worker::Lock& lock) {
                                   --left;
                                   lock.unlock();
                                   running = true;
                                   // Bounded, so that a stop never made ends the test with a
                                   // failure, not a hang.
                                   const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                                   while (!stopped && std::chrono::steady_clock::now() < until)
                                       std::this_thread::yield();
                                   toldToStop.push_back(sandbox::Worker::stopRequested());
                                   lock.lock();
                               },
                               sandbox::WorkerPriority::Lowered);
        worker.wake();
        while (!running) std::this_thread::yield();
        worker.stop();
        stopped = true;
    }
    EXPECT_EQ(left, 0);
    EXPECT_EQ(toldToStop, std::vector<bool>(2, true));
}

}  // namespace
#endif
