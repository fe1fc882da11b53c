// The Linux build's transport: cpp-httplib's client, on a thread of the transport's own, one
// request at a time in the order sent (threaded_board_transport.h).
#include "board_address.h"
#include "board_timeouts.h"
#include "board_transport.h"

#include "threaded_board_transport.h"

#include <httplib.h>

#include <optional>
#include <utility>

namespace sandbox {

namespace {

// Why no answer came, in a player's words.
std::string whyNoAnswer(httplib::Error error) {
    // Sorts the client's error codes into the few causes worth telling apart. A read error covers
    // both a timeout and a broken connection, so its line names both; a code not listed keeps the
    // library's own name for it.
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

// One request at a time through cpp-httplib's client, made as the first request goes.
class HttplibExchange final : public BoardExchange {
public:
    explicit HttplibExchange(BoardAddress address) : address_(std::move(address)) {}

    // Runs on the worker's thread alone, so client_ needs no lock. The client is made once and
    // serves the later requests as well.
    host::Expected<BoardAnswer> exchange(const BoardRequest& request) override {
        if (!client_) {
            client_.emplace(address_.origin());
            client_->set_connection_timeout(boardConnectTimeout);
            // This bounds each wait for data, not the answer as a whole: a board that connects and
            // then stays silent fails after 15 s, while one that keeps sending may take longer.
            client_->set_read_timeout(boardAnswerTimeout);
            client_->set_write_timeout(boardAnswerTimeout);
        }
        httplib::Headers headers;
        if (!request.bearerKey.empty()) headers.emplace("Authorization", "Bearer " + request.bearerKey);
        // The client was given the origin only, so the address's own prefix is put back here: "/x"
        // and "/api/runs" make "/x/api/runs".
        const std::string path = address_.prefix + request.path;
        const httplib::Result result = request.method == "POST"
                                           ? client_->Post(path, headers, request.body, "application/json")
                                           : client_->Get(path, headers);
        // The result is false only when no response arrived. A 404 or a 500 is a response, and
        // goes back below with its status and body.
        if (!result) return host::failure(boardLine(address_.text, whyNoAnswer(result.error())));
        return BoardAnswer{result->status, result->body};
    }

private:
    const BoardAddress address_;
    std::optional<httplib::Client> client_;
};

}  // namespace

host::Expected<std::unique_ptr<BoardTransport>> makeBoardTransport(const std::string& address) {
    host::Expected<BoardAddress> parsed = parseBoardAddress(address);
    // An unusable address is returned before a transport exists, so no worker is started for it.
    if (!parsed) return tl::unexpected(parsed.error());
    return std::make_unique<ThreadedBoardTransport>(std::make_unique<HttplibExchange>(std::move(*parsed)));
}

}  // namespace sandbox
