// How the trainer reaches a board server: one HTTP request at a time handed over, its answer
// handed back later on the thread that polls. Each build has its own way to speak HTTP (a thread
// of cpp-httplib's client on Linux, WinHTTP on Windows, the browser's fetch in the page); all of
// them behind this one interface, so the board's client and the Leaderboard window are the same
// code everywhere.
//
// Index
//   BoardRequest     what to send: method, path below the board's address, JSON body, key
//   BoardAnswer      what came back: the HTTP status and the body
//   BoardTransport   send() never waits; poll() hands finished answers to their callbacks
//   makeBoardTransport  this build's transport for a board's address
#pragma once

#include "failure.h"

#include <functional>
#include <memory>
#include <string>

namespace sandbox {

struct BoardRequest {
    std::string method;     // "GET" or "POST"
    std::string path;       // below the board's address, from its first slash: "/api/runs"
    std::string body;       // JSON for a POST (sent as application/json), empty for a GET
    std::string bearerKey;  // sent as "Authorization: Bearer KEY" where not empty
};

struct BoardAnswer {
    int status = 0;  // the HTTP status the board answered with
    std::string body;
};

class BoardTransport {
public:
    // The answer, or the Failure that kept one from arriving (no connection, timed out, the
    // board's address unusable), said as one line naming the board.
    using Done = std::function<void(host::Expected<BoardAnswer>)>;

    virtual ~BoardTransport() = default;

    // Hands a request over; never waits. `done` is called later from poll() (or, in the page,
    // from the browser's own event loop, which is the frame's thread), exactly once.
    virtual void send(BoardRequest request, Done done) = 0;
    // Calls `done` for every request answered since the last poll; never waits. The window
    // calls it every frame.
    virtual void poll() = 0;
    // Waits until every request sent has been answered and its `done` called (headless freeplay
    // does this before it exits). Not available in the page, where nothing may wait: there it
    // returns at once.
    virtual void finish() = 0;
    // Requests sent whose `done` has not yet been called.
    [[nodiscard]] virtual int pending() const = 0;
};

// This build's transport for the board at `address` ("http://host:port", optionally with a path
// prefix), or the Failure saying why the address cannot be used (not http/https, no host, a
// scheme this build cannot speak).
host::Expected<std::unique_ptr<BoardTransport>> makeBoardTransport(const std::string& address);

}  // namespace sandbox
