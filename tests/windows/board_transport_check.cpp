// The Windows build's board transport (WinHTTP on a thread of its own) against a real board server
// (the Linux build's quelmara-board, which board_transport.sh starts), under Wine, with the checks
// of board_transport_checks.h: the registration's answer waited for through poll(), frame by
// frame as the window does, the rest through finish(), which must also wait for what a callback
// sent meanwhile. The request that is never answered is sent first, so that its bound (15 s) runs
// out while the rest is checked.
//   board_transport_check http://127.0.0.1:PORT
#include "board_transport.h"
#include "board_transport_checks.h"
#include "windows_api.h"

#include <winsock2.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace {

using board_checks::check;

using Unanswered = board_checks::BoardChecks::Unanswered;

// A port on 127.0.0.1 held for the check's length: bound only, so that a connection to it is
// refused, or listened on but never accepted from, so that a connection is taken (the system's
// backlog does that) and never answered.
class HeldPort {
public:
    explicit HeldPort(bool listening) : socket_(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        auto* named = reinterpret_cast<sockaddr*>(&address);
        if (socket_ != INVALID_SOCKET && bind(socket_, named, size) == 0 && getsockname(socket_, named, &size) == 0 &&
            (!listening || listen(socket_, SOMAXCONN) == 0)) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~HeldPort() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    // 0 where none could be had.
    [[nodiscard]] int port() const { return port_; }

private:
    SOCKET socket_;
    int port_ = 0;
};

// A transport to the held port with its one request sent, or null.
std::unique_ptr<sandbox::BoardTransport> sentUnanswered(const HeldPort& held, board_checks::BoardChecks& checks,
                                                        Unanswered which) {
    check(held.port() > 0, "a port held on 127.0.0.1");
    host::Expected<std::unique_ptr<sandbox::BoardTransport>> made =
        sandbox::makeBoardTransport("http://127.0.0.1:" + std::to_string(held.port()));
    if (held.port() == 0 || !made) return nullptr;
    checks.sendUnanswered(**made, which);
    return std::move(*made);
}

// Waits for the held port's request and checks how it failed.
void checkFailed(sandbox::BoardTransport* board, const HeldPort& held, board_checks::BoardChecks& checks,
                 Unanswered which, const std::string& what) {
    if (!board) return;
    board->finish();
    checks.checkFailure(which, "board http://127.0.0.1:" + std::to_string(held.port()) + ": " + what);
}

void checkAgainstBoard(const std::string& address) {
    host::Expected<std::unique_ptr<sandbox::BoardTransport>> made = sandbox::makeBoardTransport(address);
    check(made.has_value(), "a transport for " + address);
    if (!made) return;
    sandbox::BoardTransport& board = **made;
    board_checks::BoardChecks checks;
    checks.send(board);
    check(board.pending() == 3 && checks.answered() == 0, "three requests pending once sent, none answered yet");
    // Polled as the window polls, a frame at a time, until the first answer is handed over.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (checks.answered() == 0 && std::chrono::steady_clock::now() < until) {
        board.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a frame's time
    }
    check(checks.answered() > 0, "poll() hands answers over");
    board.finish();
    check(board.pending() == 0 && checks.answered() == board_checks::BoardChecks::requests,
          "finish() waits for every request, those sent from callbacks too");
    checks.checkAnswers();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: board_transport_check http://127.0.0.1:PORT\n");
        return 2;
    }
    const host::Expected<std::unique_ptr<sandbox::BoardTransport>> unusable = sandbox::makeBoardTransport("ftp://x");
    check(!unusable && unusable.error().message ==
                           "\"ftp://x\" is no board's address: it begins with neither http:// nor https://",
          "an address that is not http refused by the factory");
    WSADATA data;
    check(WSAStartup(MAKEWORD(2, 2), &data) == 0, "Winsock started");
    const HeldPort refusing(false);
    const HeldPort silent(true);
    board_checks::BoardChecks unanswered;
    // Sent first: its bound runs out while the rest is checked.
    const std::unique_ptr<sandbox::BoardTransport> toSilent = sentUnanswered(silent, unanswered, Unanswered::Silent);
    checkAgainstBoard(argv[1]);
    const std::unique_ptr<sandbox::BoardTransport> toRefusing =
        sentUnanswered(refusing, unanswered, Unanswered::Refused);
    checkFailed(toRefusing.get(), refusing, unanswered, Unanswered::Refused, "cannot connect");
    checkFailed(toSilent.get(), silent, unanswered, Unanswered::Silent, "no answer in time");
    std::printf("%d failed\n", board_checks::failed);
    return board_checks::failed == 0 ? 0 : 1;
}
