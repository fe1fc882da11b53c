// One of the load's clients: registers a player, then submits runs until told to stop, valid
// ones and, every so often, a forgery, taking turns between the servers. Paced, it sends each
// submission at its slot and counts the latency from the slot, so a server that falls behind
// shows in it.
#pragma once

#include "board_http.h"
#include "run_forms.h"
#include "tally.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace board_load {

// The load's players' names all start with this.
inline constexpr char loadPlayerPrefix[] = "load_";

struct ClientSettings {
    std::vector<int> ports;  // the servers, on 127.0.0.1
    int index = 0;           // this client's, of `clients`
    int clients = 1;
    int forgedEvery = 5;
    double rate = 0;        // submissions a second over all clients; 0: unpaced
    bool keepAlive = true;  // one connection to each server kept open, as a browser keeps one
};

class LoadClient {
public:
    LoadClient(ClientSettings settings, const std::atomic<bool>& stop);

    // Registers and submits until stop; what it saw is tally().
    void run();
    [[nodiscard]] const Tally& tally() const { return tally_; }

private:
    [[nodiscard]] bool registered();
    using Clock = std::chrono::steady_clock;
    // A valid run is sent at `at` (now, unpaced) and timed from there.
    void submitValid(int port, Clock::time_point at, int row);
    void submitForged(int port, Forgery forgery, int row);
    [[nodiscard]] Answer submit(int port, const std::string& body, const std::string& key);
    [[nodiscard]] int portFor(std::int64_t submission) const;
    [[nodiscard]] Clock::time_point slot(std::int64_t submission) const;

    ClientSettings settings_;
    const std::atomic<bool>& stop_;
    std::vector<ValidRun> valid_;
    std::string name_;
    std::string key_;
    Clock::time_point begun_;
    std::map<int, std::unique_ptr<BoardConnection>> connections_;  // by port
    Tally tally_;
};

}  // namespace board_load
