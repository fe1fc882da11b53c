// Board reads under load: readers that ask for the pack's board (GET /api/boards/pack) one
// after another for a while, taking turns between the servers.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace board_load {

struct ReadFigures {
    double perSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    std::int64_t failed = 0;  // answers other than 200, or none
};

ReadFigures readBoards(const std::vector<int>& ports, int readers, std::chrono::duration<double> span);

}  // namespace board_load
