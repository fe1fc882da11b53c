// The server's verifying workers: processes of its own program in worker mode
// (verify_worker.h), each loading the plugin, so that the server never does. A run goes to an
// idle worker; a worker that stops, answers past the time bound or passes the memory bound
// (an address-space limit set as it starts) is replaced, and the run is refused with the reason.
#pragma once

#include "failure.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace board {

struct PoolSettings {
    std::filesystem::path program;  // this program, started with --verify-worker
    std::filesystem::path plugin;
    int workers = 1;
    std::chrono::milliseconds timeLimit{10000};   // for one run's answer
    std::chrono::milliseconds startLimit{60000};  // for a new worker's "ready"
    std::size_t memoryLimitBytes = std::size_t{2048} * 1024 * 1024;
};

// What a worker found the plugin made of a run.
struct Verdict {
    int mode = 0;
    int packRow = 0;
    int difficulty = 0;
    int ticks = 0;
};

class WorkerPool {
public:
    explicit WorkerPool(PoolSettings settings);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Starts every worker; fails where the first cannot start (why, as it said).
    [[nodiscard]] host::Expected<> start();
    // The verdict on the run, or why it is not verified: the plugin's reason, or the worker's fate
    // (a pool of no workers, never started, verifies nothing and runs no process).
    [[nodiscard]] host::Expected<Verdict> verify(const std::string& code);
    [[nodiscard]] int size() const { return static_cast<int>(workers_.size()); }

private:
    struct Worker {
        pid_t pid = -1;
        int requests = -1;    // we write
        int answers = -1;     // we read
        std::string pending;  // read past the last answer
    };
    // A worker started and ready (launch, then awaitReady), or why not.
    [[nodiscard]] host::Expected<> spawn(Worker& worker);
    [[nodiscard]] host::Expected<> launch(Worker& worker);
    [[nodiscard]] host::Expected<> awaitReady(Worker& worker);
    void stop(Worker& worker);
    [[nodiscard]] host::Expected<std::string> readLine(Worker& worker, std::chrono::milliseconds limit);
    [[nodiscard]] std::string fateOf(Worker& worker, const std::string& fallback);
    [[nodiscard]] host::Expected<Verdict> verifyOn(Worker& worker, const std::string& code);

    PoolSettings settings_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::vector<Worker> workers_;
    std::vector<bool> busy_;
};

}  // namespace board
