// What the clients saw: each answer's latency, the runs verified (kept to check on the board
// afterwards), the forgeries accepted (there must be none), and the other answers by kind.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace board_load {

// A submission the board answered with a success: it must be on the board once.
struct Success {
    std::string player;
    std::int64_t id = 0;
    int row = 0;
    std::string code;
};

struct Tally {
    std::vector<double> latenciesMs;  // of every valid run answered
    std::vector<Success> successes;
    std::int64_t forgedRefused = 0;
    std::vector<std::string> forgedAccepted;     // what each was
    std::map<std::string, std::int64_t> errors;  // kind -> how many
    // Per player: valid submissions with no answer or a 5xx, which may or may not be stored.
    std::map<std::string, std::int64_t> inDoubt;

    void add(const Tally& other);
};

// The q-quantile (0 to 1) of the values, nearest rank; 0 where there are none.
double quantile(std::vector<double> values, double q);

}  // namespace board_load
