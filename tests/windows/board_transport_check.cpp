// The Windows build's board transport (WinHTTP on a thread of its own) against a real board server
// (the Linux build's quelmara-board, which board_transport.sh starts), under Wine: a player
// registered and its key used at once from the callback, a board read, error statuses handed back
// as answers, and a port nothing listens on as one failure line. Each callback must come exactly
// once, on the thread that polls, through poll() or finish().
//   board_transport_check http://127.0.0.1:PORT
#include "board_transport.h"
#include "windows_api.h"

#include <winsock2.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace {

int failed = 0;

void check(bool holds, const std::string& what) {
    std::printf("%s: %s\n", holds ? "ok" : "FAILED", what.c_str());
    if (!holds) ++failed;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The 64 hex digits of "key" in a registration's answer, or "".
std::string keyIn(const std::string& body) {
    static const std::string field = "\"key\":\"";
    const std::size_t at = body.find(field);
    if (at == std::string::npos || body.size() < at + field.size() + 64) return "";
    const std::string key = body.substr(at + field.size(), 64);
    return key.find_first_not_of("0123456789abcdef") == std::string::npos ? key : "";
}

// What a callback saw; `calls` counts them.
struct Seen {
    int calls = 0;
    bool onPollingThread = false;
    host::Expected<sandbox::BoardAnswer> answer = host::failure("no answer");
};

sandbox::BoardTransport::Done into(Seen& seen, std::function<void(const sandbox::BoardAnswer&)> then = {}) {
    return [&seen, then = std::move(then),
            polling = std::this_thread::get_id()](host::Expected<sandbox::BoardAnswer> answer) {
        ++seen.calls;
        seen.onPollingThread = std::this_thread::get_id() == polling;
        seen.answer = std::move(answer);
        if (then && seen.answer) then(*seen.answer);
    };
}

void checkAnswer(const Seen& seen, int status, const std::string& part, const std::string& what) {
    check(seen.calls == 1 && seen.onPollingThread, what + ": called back once, on the polling thread");
    check(seen.answer && seen.answer->status == status && contains(seen.answer->body, part),
          what + ": " + std::to_string(status) + " with " + part + " (got " +
              (seen.answer ? std::to_string(seen.answer->status) + " " + seen.answer->body
                           : seen.answer.error().message) +
              ")");
}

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

// Registers a player through poll(), waited for as the window would, frame by frame; from its
// callback, sends a run with the key it got and one without.
void registerAndSubmit(sandbox::BoardTransport& board, Seen& registered, Seen& withKey, Seen& withoutKey) {
    board.send({"POST", "/api/players", R"({"name": "WinePilot"})", ""},
               into(registered, [&board, &withKey, &withoutKey](const sandbox::BoardAnswer& answer) {
                   const std::string run = R"({"run": "qlmrun.not-a-run"})";
                   board.send({"POST", "/api/runs", run, keyIn(answer.body)}, into(withKey));
                   board.send({"POST", "/api/runs", run, ""}, into(withoutKey));
               }));
    check(board.pending() == 1, "one request pending once sent");
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (registered.calls == 0 && std::chrono::steady_clock::now() < until) {
        board.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a frame's time
    }
    checkAnswer(registered, 201, "\"name\":\"WinePilot\"", "a player registered");
    check(keyIn(registered.answer ? registered.answer->body : "").size() == 64, "the answer holds the key");
}

void checkAgainstBoard(const std::string& address) {
    host::Expected<std::unique_ptr<sandbox::BoardTransport>> made = sandbox::makeBoardTransport(address);
    check(made.has_value(), "a transport for " + address);
    if (!made) return;
    sandbox::BoardTransport& board = **made;
    Seen registered, withKey, withoutKey, read, taken;
    registerAndSubmit(board, registered, withKey, withoutKey);
    board.send({"GET", "/api/boards/pack?difficulty=14", "", ""}, into(read));
    board.send({"POST", "/api/players", R"({"name": "winepilot"})", ""}, into(taken));
    board.finish();
    check(board.pending() == 0, "nothing pending after finish()");
    checkAnswer(withKey, 422, "not verified", "a run sent with the key from the callback");
    checkAnswer(withoutKey, 401, "a player's key is needed", "a run sent without a key");
    checkAnswer(read, 200, "\"rows\":[", "the pack's board read");
    checkAnswer(taken, 409, "the name is taken", "a name taken in another case");
}

void checkRefused() {
    SOCKET bound = INVALID_SOCKET;
    const int port = refusingPort(bound);
    check(port > 0, "a port bound but not listened on");
    const std::string address = "http://127.0.0.1:" + std::to_string(port);
    host::Expected<std::unique_ptr<sandbox::BoardTransport>> made = sandbox::makeBoardTransport(address);
    check(made.has_value(), "a transport for " + address);
    if (!made || port == 0) return;
    Seen refused;
    (*made)->send({"GET", "/api/boards/pack?difficulty=14", "", ""}, into(refused));
    (*made)->finish();
    check(refused.calls == 1 && refused.onPollingThread, "refused: called back once, on the polling thread");
    const std::string said = refused.answer ? "an answer" : refused.answer.error().message;
    check(said == "board " + address + ": cannot connect", "refused: one failure line naming the board (" + said + ")");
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
    std::printf("%d failed\n", failed);
    return failed == 0 ? 0 : 1;
}
