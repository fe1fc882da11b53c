// WinHTTP, the Windows system's own HTTP client, as the Windows build's transport uses it: one
// session per board, each request made whole and waited for (on the transport's own thread,
// threaded_board_transport.h), within the bounds of board_timeouts.h. Windows only.
//
// Index
//   WinHttpSession        the session for one board
//   WinHttpSession::open  the session, or why WinHTTP cannot give one
//   exchange              one request sent and its answer read, or the failure naming the board
#pragma once

#include "board_address.h"
#include "board_transport.h"
#include "failure.h"
#include "threaded_board_transport.h"

#include <memory>

namespace sandbox {

class WinHttpSession final : public BoardExchange {
public:
    [[nodiscard]] static host::Expected<std::unique_ptr<WinHttpSession>> open(BoardAddress address);

    [[nodiscard]] host::Expected<BoardAnswer> exchange(const BoardRequest& request) override;

    // WinHTTP's handles (HINTERNET), closed once their owner goes.
    struct HandleCloser {
        void operator()(void* handle) const;
    };
    using Handle = std::unique_ptr<void, HandleCloser>;

    // A session for `address` (open() makes one).
    WinHttpSession(BoardAddress address, Handle session);

private:
    // The failure of the WinHTTP call that just failed, from its error code.
    [[nodiscard]] tl::unexpected<host::Failure> lastFailure() const;

    BoardAddress address_;
    Handle session_;
};

}  // namespace sandbox
