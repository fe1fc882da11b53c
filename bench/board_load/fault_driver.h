// The faults the load makes while its clients submit, each in turn at evenly spaced moments of
// the run: kill -9 of a server (started again at once on the same database), kill -9 of one of a
// server's verifying workers, and a PostgreSQL restart. What it did is events(); what went wrong
// with the faults themselves (a server that would not start again) is failures().
#pragma once

#include "board_process.h"
#include "private_postgres.h"

#include <chrono>
#include <string>
#include <vector>

namespace board_load {

enum class Fault {
    killServer,
    killWorker,
    restartPostgres
};

class FaultDriver {
public:
    // `postgres` may be null where no fault needs it.
    FaultDriver(std::vector<Fault> faults, int rounds, BoardProcess& server, PrivatePostgres* postgres);

    // Makes rounds × faults faults over `span` from now; returns when the last is done.
    void run(std::chrono::duration<double> span);
    [[nodiscard]] const std::vector<std::string>& events() const { return events_; }
    [[nodiscard]] const std::vector<std::string>& failures() const { return failures_; }

private:
    void make(Fault fault);

    std::vector<Fault> faults_;
    int rounds_;
    BoardProcess& server_;
    PrivatePostgres* postgres_;
    std::chrono::steady_clock::time_point begun_;
    std::vector<std::string> events_;
    std::vector<std::string> failures_;
};

}  // namespace board_load
