// The Windows build's transport: WinHTTP (winhttp_session.h) on a worker thread of the
// transport's own, which takes the requests in the order sent; their answers wait in a queue
// until the caller's poll() or finish() hands them to their callbacks on the caller's thread.
#include "board_address.h"
#include "board_transport.h"
#include "winhttp_session.h"
#include "worker.h"

#include <deque>
#include <utility>
#include <vector>

namespace sandbox {

namespace {

class WindowsBoardTransport final : public BoardTransport {
public:
    explicit WindowsBoardTransport(WinHttpSession session)
        : session_(std::move(session)),
          worker_([this] { return !sent_.empty(); }, [this](Worker::Lock& lock) { answerOne(lock); },
                  WorkerPriority::Background) {}
    // Requests not yet taken are dropped; the worker ends once the one it has taken is answered.
    ~WindowsBoardTransport() override {
        const Worker::Lock lock = worker_.lock();
        sent_.clear();
    }
    WindowsBoardTransport(const WindowsBoardTransport&) = delete;
    WindowsBoardTransport& operator=(const WindowsBoardTransport&) = delete;

    void send(BoardRequest request, Done done) override {
        {
            const Worker::Lock lock = worker_.lock();
            sent_.push_back(Sent{std::move(request), std::move(done)});
        }
        ++pending_;
        worker_.wake();
    }

    void poll() override {
        Worker::Lock lock = worker_.lock();
        deliver(lock);
    }

    void finish() override {
        Worker::Lock lock = worker_.lock();
        // A callback may send again: wait for that one as well.
        while (pending_ > 0) {
            worker_.waitUntil(lock, [this] { return static_cast<int>(answered_.size()) == pending_; });
            deliver(lock);
        }
    }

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
    void answerOne(Worker::Lock& lock) {
        Sent taken = std::move(sent_.front());
        sent_.pop_front();
        lock.unlock();
        host::Expected<BoardAnswer> answer = session_.exchange(taken.request);
        lock.lock();
        answered_.push_back(Answered{std::move(answer), std::move(taken.done)});
    }

    // Calls back for the answers queued, without the lock (a callback may send); holds it again
    // on return.
    void deliver(Worker::Lock& lock) {
        std::deque<Answered> ready = std::exchange(answered_, {});
        lock.unlock();
        for (Answered& answered : ready) {
            --pending_;
            answered.done(std::move(answered.answer));
        }
        lock.lock();
    }

    const WinHttpSession session_;
    std::deque<Sent> sent_;          // with the worker's lock
    std::deque<Answered> answered_;  // with the worker's lock
    int pending_ = 0;                // the caller's thread's own
    Worker worker_;                  // last: its thread starts once the rest is set up
};

}  // namespace

host::Expected<std::unique_ptr<BoardTransport>> makeBoardTransport(const std::string& address) {
    host::Expected<BoardAddress> board = BoardAddress::parse(address);
    if (!board) return tl::unexpected(std::move(board.error()));
    host::Expected<WinHttpSession> session = WinHttpSession::open(std::move(*board));
    if (!session) return tl::unexpected(std::move(session.error()));
    return std::make_unique<WindowsBoardTransport>(std::move(*session));
}

}  // namespace sandbox
