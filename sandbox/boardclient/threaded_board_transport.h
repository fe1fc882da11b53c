// The desktops' transport: each request exchanged whole, one at a time in the order sent, on a
// worker thread of the transport's own, through the build's own HTTP client (cpp-httplib on
// Linux, WinHTTP on Windows); the answers wait in a queue until poll() or finish() hands them to
// their callbacks on the caller's thread. Only for a build with threads.
//
// Index
//   BoardExchange           one request sent and its answer waited for, on the worker's thread
//   ThreadedBoardTransport  the queue and the worker around an exchange
#pragma once

#include "board_transport.h"
#include "failure.h"
#include "worker.h"

#include <deque>
#include <memory>

namespace sandbox {

class BoardExchange {
public:
    virtual ~BoardExchange() = default;
    // Waits for the answer; an HTTP error status is an answer like any other. Called on the
    // worker's thread alone, never twice at once.
    [[nodiscard]] virtual host::Expected<BoardAnswer> exchange(const BoardRequest& request) = 0;
};

class ThreadedBoardTransport final : public BoardTransport {
public:
    explicit ThreadedBoardTransport(std::unique_ptr<BoardExchange> exchange);
    // Requests not yet taken are dropped; the worker ends once the one it has taken is answered.
    ~ThreadedBoardTransport() override;
    ThreadedBoardTransport(const ThreadedBoardTransport&) = delete;
    ThreadedBoardTransport& operator=(const ThreadedBoardTransport&) = delete;

    void send(BoardRequest request, Done done) override;
    void poll() override;
    void finish() override;
    [[nodiscard]] int pending() const override { return pending_; }

private:
    struct Sent {
        BoardRequest request;
        Done done;
    };
    struct Answered {
        host::Expected<BoardAnswer> answer;
        Done done;
    };

    // On the worker: the oldest request sent, exchanged without the lock.
    void answerOne(Worker::Lock& lock);
    // Calls back for the answers queued, without the lock (a callback may send); holds it again
    // on return.
    void deliver(Worker::Lock& lock);

    const std::unique_ptr<BoardExchange> exchange_;  // the worker's thread's own
    std::deque<Sent> sent_;                          // with the worker's lock
    std::deque<Answered> answered_;                  // with the worker's lock
    int pending_ = 0;                                // the caller's thread's own
    Worker worker_;                                  // last: its thread starts once the rest is set up
};

}  // namespace sandbox
