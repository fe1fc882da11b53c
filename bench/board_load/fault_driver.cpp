/*
 * Breaks things on a schedule while the load runs. run() works out the moments, sleeps until each
 * one and calls make(), which carries out a single fault and notes the outcome in events_ or
 * failures_. It all happens on the caller's thread, and the two lists have no lock, so they are to
 * be read once run() has returned.
 */
#include "fault_driver.h"

#include "assertion.h"

#include <fmt/format.h>
#include <signal.h>

#include <thread>

namespace board_load {

namespace {

double secondsSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

FaultDriver::FaultDriver(std::vector<Fault> faults, int rounds, BoardProcess& server, PrivatePostgres* postgres)
    : faults_(std::move(faults)), rounds_(rounds), server_(server), postgres_(postgres) {}

void FaultDriver::run(std::chrono::duration<double> span) {
    begun_ = std::chrono::steady_clock::now();
    const std::size_t count = faults_.size() * static_cast<std::size_t>(rounds_);
    for (std::size_t i = 0; i < count; ++i) {
        // Dividing by count + 1 leaves a gap at both ends: 2 faults for 3 rounds over 70 s fall at
        // 10, 20, up to 60 s. A fault that overruns the next moment delays it, as sleep_until then
        // returns at once.
        const auto at = span * (static_cast<double>(i + 1) / static_cast<double>(count + 1));
        std::this_thread::sleep_until(begun_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(at));
        make(faults_[i % faults_.size()]);
    }
}

void FaultDriver::make(Fault fault) {
    // Taken before the fault, so a slow restart is reported at the time it began.
    const double at = secondsSince(begun_);
    switch (fault) {
        case Fault::killServer: {
            server_.kill();
            const host::Expected<> started = server_.start();
            if (!started)
                failures_.push_back(fmt::format("the server killed at {:.1f} s: {}", at, started.error().message));
            events_.push_back(fmt::format("{:.1f} s: kill -9 of the server; listening again {:.0f} ms after its exec",
                                          at, static_cast<double>(server_.startUp().count()) / 1000));
            return;
        }
        case Fault::killWorker: {
            // Read afresh for each fault, since workers come and go. The worker is the server's
            // child, so it is only signalled here and not waited for.
            const std::vector<pid_t> workers = server_.workers();
            if (workers.empty()) {
                failures_.push_back(fmt::format("at {:.1f} s the server had no worker to kill", at));
                return;
            }
            ::kill(workers.front(), SIGKILL);
            events_.push_back(
                fmt::format("{:.1f} s: kill -9 of worker {} (of {})", at, workers.front(), workers.size()));
            return;
        }
        case Fault::restartPostgres: {
            checkInvariant(postgres_ != nullptr, "a PostgreSQL restart needs the PostgreSQL");
            const host::Expected<> restarted = postgres_->restart();
            if (!restarted)
                failures_.push_back(fmt::format("PostgreSQL at {:.1f} s: {}", at, restarted.error().message));
            events_.push_back(fmt::format("{:.1f} s: pg_ctl restart, done at {:.1f} s", at, secondsSince(begun_)));
            return;
        }
    }
}

}  // namespace board_load
