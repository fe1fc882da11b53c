// The Windows build's transport: WinHTTP (winhttp_session.h) on a worker thread of the
// transport's own (threaded_board_transport.h).
#include "board_address.h"
#include "board_transport.h"
#include "threaded_board_transport.h"
#include "winhttp_session.h"

#include <utility>

namespace sandbox {

host::Expected<std::unique_ptr<BoardTransport>> makeBoardTransport(const std::string& address) {
    host::Expected<BoardAddress> board = parseBoardAddress(address);
    if (!board) return tl::unexpected(std::move(board.error()));
    host::Expected<std::unique_ptr<WinHttpSession>> session = WinHttpSession::open(std::move(*board));
    if (!session) return tl::unexpected(std::move(session.error()));
    return std::make_unique<ThreadedBoardTransport>(std::move(*session));
}

}  // namespace sandbox
