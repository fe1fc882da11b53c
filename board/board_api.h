// The board's HTTP API, JSON in and out (a body typed application/json), errors as {"error": "..."}:
//   POST /api/players        {"name"} -> {"name", "key"}: the key is shown this once
//   POST /api/runs           Authorization: Bearer KEY, {"run": CODE} -> the verified run and
//                            its rank, or why it is refused
//   GET  /api/boards/pack    ?difficulty=N: each pack row's top and the pack's totals
//   GET  /api/runs/ID        the run's code
//   GET  /api/players/NAME   the player's best in each row and its rank
#pragma once

#include "board_cache.h"
#include "board_store.h"
#include "known_keys.h"
#include "rate_limit.h"
#include "store_pool.h"
#include "worker_pool.h"

#include <httplib.h>

#include <cstddef>
#include <mutex>

namespace board {

struct Limits {
    std::size_t bodyBytes = std::size_t{4} * 1024 * 1024 + 1024;  // a run code's longest and its JSON
    double runsPerKeyHour = 600;
    double runsPerAddressHour = 3600;
    double playersPerAddressHour = 30;
};

class BoardApi {
public:
    BoardApi(StorePool& stores, WorkerPool& pool, const Limits& limits);

    // Routes the API's paths on the server, with its error and size handling.
    void serveOn(httplib::Server& server);

private:
    void addPlayer(const httplib::Request& request, httplib::Response& response);
    void addRun(const httplib::Request& request, httplib::Response& response);
    void packBoard(const httplib::Request& request, httplib::Response& response);
    // The pack's board of the difficulty as JSON text, or the storage's failure.
    [[nodiscard]] host::Expected<std::string> packBoardText(BoardStore& store, int difficulty);
    void runCode(const httplib::Request& request, httplib::Response& response);
    void player(const httplib::Request& request, httplib::Response& response);
    // The player a request's key names, or the refusal already put in the response.
    [[nodiscard]] std::optional<BoardStore::KeyOwner> keyOwner(const httplib::Request& request,
                                                               httplib::Response& response);

    StorePool& stores_;
    std::mutex boardsMutex_;
    BoardCache boards_;  // under boardsMutex_
    WorkerPool& pool_;
    Limits limits_;
    KnownKeys knownKeys_;
    RateLimit runsPerKey_;
    RateLimit runsPerAddress_;
    RateLimit playersPerAddress_;
};

}  // namespace board
