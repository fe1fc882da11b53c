// The Linux build's transport: cpp-httplib's client, on a thread of the transport's own, one
// request at a time in the order sent. The answers wait in a queue until poll() hands them to
// their callbacks on the caller's thread.
#include "board_address.h"
#include "board_transport.h"

#include "worker.h"

#include <httplib.h>

#include <chrono>
#include <deque>
#include <optional>
#include <utility>

namespace sandbox {

namespace {

// How long a request may take: to connect, and then for each read (a run's answer waits for
// the board to verify it, which takes it up to 10 s by default).
constexpr std::chrono::seconds connectTimeout{3};
constexpr std::chrono::seconds readTimeout{15};

// Why no answer came, in a player's words.
std::string whyNoAnswer(httplib::Error error) {
    switch (error) {
        case httplib::Error::Connection:
        case httplib::Error::ConnectionTimeout:
            return "cannot connect";
        case httplib::Error::Read:
            return "no answer in time, or the connection broke";
        case httplib::Error::Write:
            return "the request could not be sent";
        case httplib::Error::SSLConnection:
        case httplib::Error::SSLLoadingCerts:
        case httplib::Error::SSLServerVerification:
            return "no secure connection (its certificate could not be verified)";
        default:
            return "no answer (" + httplib::to_string(error) + ")";
    }
}

class HttplibBoardTransport final : public BoardTransport {
public:
    explicit HttplibBoardTransport(BoardAddress address)
        : address_(std::move(address)),
          worker_([this] { return !waiting_.empty(); }, [this](Worker::Lock& lock) { sendNext(lock); },
                  WorkerPriority::Background) {}
    // A request not yet begun is dropped; the one under way ends within its timeouts.
    ~HttplibBoardTransport() override {
        const Worker::Lock lock = worker_.lock();
        waiting_.clear();
    }
    HttplibBoardTransport(const HttplibBoardTransport&) = delete;
    HttplibBoardTransport& operator=(const HttplibBoardTransport&) = delete;

    void send(BoardRequest request, Done done) override {
        ++pending_;
        {
            const Worker::Lock lock = worker_.lock();
            waiting_.push_back({std::move(request), std::move(done), {}});
        }
        worker_.wake();
    }

    void poll() override {
        std::deque<Exchange> answered;
        {
            const Worker::Lock lock = worker_.lock();
            answered.swap(answered_);
        }
        for (Exchange& exchange : answered) {
            --pending_;
            exchange.done(std::move(exchange.answer));
        }
    }

    void finish() override {
        while (pending_ > 0) {
            {
                Worker::Lock lock = worker_.lock();
                worker_.waitUntil(lock, [this] { return !answered_.empty(); });
            }
            poll();
        }
    }

    [[nodiscard]] int pending() const override { return pending_; }

private:
    struct Exchange {
        BoardRequest request;
        Done done;
        host::Expected<BoardAnswer> answer;
    };

    // The worker's step: the oldest request, sent without the lock held.
    void sendNext(Worker::Lock& lock) {
        Exchange exchange = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        exchange.answer = exchanged(exchange.request);
        lock.lock();
        answered_.push_back(std::move(exchange));
    }

    // On the worker's thread alone.
    host::Expected<BoardAnswer> exchanged(const BoardRequest& request) {
        if (!client_) {
            client_.emplace(address_.origin());
            client_->set_connection_timeout(connectTimeout);
            client_->set_read_timeout(readTimeout);
            client_->set_write_timeout(readTimeout);
        }
        httplib::Headers headers;
        if (!request.bearerKey.empty()) headers.emplace("Authorization", "Bearer " + request.bearerKey);
        const std::string path = address_.prefix + request.path;
        const httplib::Result result = request.method == "POST"
                                           ? client_->Post(path, headers, request.body, "application/json")
                                           : client_->Get(path, headers);
        if (!result) return host::failure(boardLine(address_.text, whyNoAnswer(result.error())));
        return BoardAnswer{result->status, result->body};
    }

    const BoardAddress address_;
    int pending_ = 0;                        // the caller's thread's own
    std::optional<httplib::Client> client_;  // the worker's thread's own
    std::deque<Exchange> waiting_;           // with the worker's lock
    std::deque<Exchange> answered_;          // with the worker's lock
    Worker worker_;                          // last: its thread starts once the rest is made
};

}  // namespace

host::Expected<std::unique_ptr<BoardTransport>> makeBoardTransport(const std::string& address) {
    host::Expected<BoardAddress> parsed = parseBoardAddress(address);
    if (!parsed) return tl::unexpected(parsed.error());
    return std::make_unique<HttplibBoardTransport>(std::move(*parsed));
}

}  // namespace sandbox
