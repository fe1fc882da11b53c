// A round coached on a worker thread, through a read connection of the worker's own (a history's
// connection serves one thread at a time): what the worker keeps between rounds and hands back.
#pragma once

#include "coach_report.h"
#include "history_db.h"

#include "failure.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace sandbox {

struct CoachWork {
    std::unique_ptr<HistoryDb> history;  // the worker's, opened at its first round
    std::int64_t id = 0;
    host::Expected<CoachedRound> outcome = host::failure("");  // until the worker says
};

// On the worker: coaches round `work.id` of the history at `path` into `work.outcome`, opening
// the worker's connection first where it has none (its failure is the outcome then).
void coachOnOwnConnection(CoachWork& work, const std::filesystem::path& path);

}  // namespace sandbox
