// The browser build's transport: the page's own fetch(), which never blocks. Each request is
// handed to the browser with a number; the browser's event loop (the page's one thread) hands the
// answer back to the exported functions below, which call the request's callback there and then.
// poll() has nothing left to do, and finish() cannot wait in the page: it returns at once.
#include "assertion.h"
#include "board_address.h"
#include "board_timeouts.h"
#include "board_transport.h"

#include <emscripten/emscripten.h>

#include <map>
#include <utility>

// Starts a fetch of `url`; its answer comes back through quelmara_board_answer_buffer and
// quelmara_board_answered, or its failure through quelmara_board_failed (timedOut 1 when the
// bound ran out, 0 when there was no answer at all: no connection, or a board that does not let
// this page's origin read it).
// clang-format off
EM_JS(void, quelmara_board_fetch, (int id, const char* url, const char* method, const char* body, int bodyBytes,
                                   const char* bearerKey, int timeoutMs), {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), timeoutMs);
    const init = { method: UTF8ToString(method), headers: {}, signal: controller.signal, cache: 'no-store' };
    if (init.method === 'POST') {
        init.headers['Content-Type'] = 'application/json';
        init.body = HEAPU8.slice(body, body + bodyBytes);
    }
    const key = UTF8ToString(bearerKey);
    if (key) init.headers['Authorization'] = 'Bearer ' + key;
    fetch(UTF8ToString(url), init)
        .then((response) => response.arrayBuffer().then((bytes) => [response.status, new Uint8Array(bytes)]))
        .then(([status, bytes]) => {
            clearTimeout(timer);
            const at = _quelmara_board_answer_buffer(id, status, bytes.length);
            HEAPU8.set(bytes, at);  // the heap as it is now: the buffer may have grown it
            _quelmara_board_answered(id);
        }, () => {
            clearTimeout(timer);
            _quelmara_board_failed(id, controller.signal.aborted ? 1 : 0);
        });
});
// clang-format on

namespace sandbox {

namespace {

class WebBoardTransport;

// A request the browser has not yet answered.
struct InFlight {
    WebBoardTransport* transport;  // null once it is gone: the answer is then dropped
    BoardTransport::Done done;
    BoardAnswer answer;  // filled in as it arrives
};

// The page's requests in flight, by their number: the browser hands back only that.
class Fetches {
public:
    int add(InFlight request) {
        requests_.emplace(next_, std::move(request));
        return next_++;
    }
    InFlight* find(int id) {
        const auto found = requests_.find(id);
        return found == requests_.end() ? nullptr : &found->second;
    }
    // Takes the request out; it must be there.
    InFlight take(int id);
    void forget(const WebBoardTransport* transport) {
        for (auto& [id, request] : requests_) {
            if (request.transport == transport) request = InFlight{nullptr, {}, {}};
        }
    }

private:
    std::map<int, InFlight> requests_;
    int next_ = 1;
};

Fetches& fetches() {
    static Fetches all;
    return all;
}

class WebBoardTransport final : public BoardTransport {
public:
    explicit WebBoardTransport(BoardAddress address) : address_(std::move(address)) {}
    ~WebBoardTransport() override { fetches().forget(this); }
    WebBoardTransport(const WebBoardTransport&) = delete;
    WebBoardTransport& operator=(const WebBoardTransport&) = delete;

    void send(BoardRequest request, Done done) override {
        const int id = fetches().add(InFlight{this, std::move(done), {}});
        ++pending_;
        quelmara_board_fetch(id, (address_.origin() + address_.prefix + request.path).c_str(), request.method.c_str(),
                             request.body.data(), static_cast<int>(request.body.size()), request.bearerKey.c_str(),
                             static_cast<int>(boardRequestTimeout.count()));
    }
    void poll() override {}
    void finish() override {}
    [[nodiscard]] int pending() const override { return pending_; }

    // The browser's answer to one of this transport's requests, or that none came.
    void answered(const Done& done, BoardAnswer answer) {
        --pending_;
        done(std::move(answer));
    }
    void failed(const Done& done, bool timedOut) {
        --pending_;
        done(host::failure(
            boardLine(address_.text,
                      timedOut ? "no answer in time" : "cannot connect (or it does not let this page's origin in)")));
    }

private:
    const BoardAddress address_;
    int pending_ = 0;
};

InFlight Fetches::take(int id) {
    const auto found = requests_.find(id);
    checkInvariant(found != requests_.end(), "the browser answered a board request twice, or one never sent");
    InFlight request = std::move(found->second);
    requests_.erase(found);
    return request;
}

}  // namespace

host::Expected<std::unique_ptr<BoardTransport>> makeBoardTransport(const std::string& address) {
    host::Expected<BoardAddress> board = parseBoardAddress(address);
    if (!board) return tl::unexpected(std::move(board.error()));
    return std::make_unique<WebBoardTransport>(std::move(*board));
}

}  // namespace sandbox

// The browser's side of quelmara_board_fetch: where the answer's body goes, then that it is there.
extern "C" EMSCRIPTEN_KEEPALIVE char* quelmara_board_answer_buffer(int id, int status, int bytes) {
    sandbox::InFlight* request = sandbox::fetches().find(id);
    checkInvariant(request != nullptr, "the browser answered a board request twice, or one never sent");
    request->answer.status = status;
    request->answer.body.resize(static_cast<std::size_t>(bytes));
    return request->answer.body.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void quelmara_board_answered(int id) {
    sandbox::InFlight request = sandbox::fetches().take(id);
    if (request.transport) request.transport->answered(request.done, std::move(request.answer));
}

extern "C" EMSCRIPTEN_KEEPALIVE void quelmara_board_failed(int id, int timedOut) {
    const sandbox::InFlight request = sandbox::fetches().take(id);
    if (request.transport) request.transport->failed(request.done, timedOut != 0);
}
