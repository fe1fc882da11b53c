// The Windows build's board transport (WinHTTP on a thread of its own) against a real board server
// (the Linux build's quelmara-board, which board_transport.sh starts), under Wine, with the checks
// of board_transport_checks.h: the registration's answer waited for through poll(), frame by
// frame as the window does, the rest through finish(), which must also wait for what a callback
// sent meanwhile.
//   board_transport_check http://127.0.0.1:PORT
#include "board_transport.h"
#include "board_transport_checks.h"
#include "windows_api.h"

#include <winsock2.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using board_checks::check;

// A port on 127.0.0.1 that is bound but not listened on, so a connection to it is refused; 0 if
// none could be had. The socket stays open, so the port cannot be taken meanwhile.
int refusingPort(SOCKET& bound) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
    bound = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (bound == INVALID_SOCKET || bind(bound, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(bound, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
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

void checkRefused() {
    SOCKET bound = INVALID_SOCKET;
    const int port = refusingPort(bound);
    check(port > 0, "a port bound but not listened on");
    const std::string address = "http://127.0.0.1:" + std::to_string(port);
    host::Expected<std::unique_ptr<sandbox::BoardTransport>> made = sandbox::makeBoardTransport(address);
    check(made.has_value(), "a transport for " + address);
    if (!made || port == 0) return;
    board_checks::BoardChecks checks;
    checks.sendRefused(**made);
    (*made)->finish();
    checks.checkRefused("board " + address + ": cannot connect");
    closesocket(bound);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: board_transport_check http://127.0.0.1:PORT\n");
        return 2;
    }
    const host::Expected<std::unique_ptr<sandbox::BoardTransport>> unusable = sandbox::makeBoardTransport("ftp://x");
    check(!unusable && unusable.error().message == "board address \"ftp://x\": not an http:// or https:// address",
          "an address that is not http refused by the factory");
    checkAgainstBoard(argv[1]);
    checkRefused();
    std::printf("%d failed\n", board_checks::failed);
    return board_checks::failed == 0 ? 0 : 1;
}
