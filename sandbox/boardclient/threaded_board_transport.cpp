/*
 * Passes requests to a worker thread and answers back through two queues guarded by the worker's
 * lock. A request is counted in pending_ from send() until just before its callback, and only the
 * caller's thread touches that count. Neither the exchange nor a callback runs with the lock held,
 * so sending never waits for the network.
 */
#include "threaded_board_transport.h"

#include <utility>

namespace sandbox {

ThreadedBoardTransport::ThreadedBoardTransport(std::unique_ptr<BoardExchange> exchange)
    : exchange_(std::move(exchange)),
      worker_([this] { return !sent_.empty(); }, [this](Worker::Lock& lock) { answerOne(lock); },
              WorkerPriority::Background) {}

ThreadedBoardTransport::~ThreadedBoardTransport() {
    const Worker::Lock lock = worker_.lock();
    sent_.clear();
}

void ThreadedBoardTransport::send(BoardRequest request, Done done) {
    {
        const Worker::Lock lock = worker_.lock();
        sent_.push_back(Sent{std::move(request), std::move(done)});
    }
    ++pending_;
    worker_.wake();
}

void ThreadedBoardTransport::poll() {
    Worker::Lock lock = worker_.lock();
    deliver(lock);
}

void ThreadedBoardTransport::finish() {
    Worker::Lock lock = worker_.lock();
    // A callback may send again: wait for that one as well.
    while (pending_ > 0) {
        // Holds once nothing is queued or being exchanged: with three sent and one answered, 1 is
        // not 3 and the wait goes on.
        worker_.waitUntil(lock, [this] { return static_cast<int>(answered_.size()) == pending_; });
        deliver(lock);
    }
}

void ThreadedBoardTransport::answerOne(Worker::Lock& lock) {
    Sent taken = std::move(sent_.front());
    sent_.pop_front();
    lock.unlock();
    host::Expected<BoardAnswer> answer = exchange_->exchange(taken.request);
    lock.lock();
    answered_.push_back(Answered{std::move(answer), std::move(taken.done)});
}

void ThreadedBoardTransport::deliver(Worker::Lock& lock) {
    // Taking the whole queue first lets the worker add answers while the callbacks run over this
    // batch.
    std::deque<Answered> ready = std::exchange(answered_, {});
    lock.unlock();
    for (Answered& answered : ready) {
        --pending_;
        answered.done(std::move(answered.answer));
    }
    lock.lock();
}

}  // namespace sandbox
