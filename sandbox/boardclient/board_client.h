// The trainer's client of a leaderboard server: names the player at the board (keeping the key
// it gives, board_identity.h), submits run codes, and asks for the pack's boards, a player's
// bests and a run's code. Requests go through this build's transport (board_transport.h) and
// never wait; each answer comes to its callback, read (board_answers.h), from poll() on the
// caller's thread. Without an address set there is no network at all: each request is answered
// at once with the line that says how to set one.
#pragma once

#include "board_address.h"
#include "board_answers.h"
#include "board_identity.h"
#include "board_transport.h"

#include "failure.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// What a player is told where no board is set.
inline constexpr char noBoardLine[] = "no board is set: start with --board URL, or set sandbox_board_url URL";

class BoardClient {
public:
    template <typename Value>
    using Done = std::function<void(host::Expected<Value>)>;

    explicit BoardClient(BoardKeys keys) : keys_(std::move(keys)) {}
    // Waits for nothing: requests still under way are dropped with their callbacks.
    ~BoardClient() = default;
    BoardClient(const BoardClient&) = delete;
    BoardClient& operator=(const BoardClient&) = delete;

    // The board to speak to from now on: an address, or "" for none. Requests already sent are
    // answered still. Cheap where the address is the one in use. Fails, the board in use staying,
    // where the address cannot be used.
    [[nodiscard]] host::Expected<> useAddress(const std::string& address);
    // The board in use; nothing where none is set.
    [[nodiscard]] const std::optional<BoardAddress>& address() const { return address_; }
    // The name and key kept for the board in use: nothing where the player has named themself
    // there never, or no board is set; or why the keys' file cannot be read. The file is read
    // once for each board used, and kept up as the player names themself.
    [[nodiscard]] host::Expected<std::optional<BoardIdentity>> identity() const;
    [[nodiscard]] const BoardKeys& keys() const { return keys_; }

    // Registers the name at the board and, once it is taken, keeps its key.
    void registerName(const std::string& name, Done<Registration> done);
    // Submits a run code with the player's key (a failure at once where they have none here).
    void submit(const std::string& code, Done<ListedRun> done);
    void packBoard(int difficulty, Done<PackBoard> done);
    void playerBests(const std::string& name, Done<PlayerBests> done);
    void runCode(std::int64_t id, Done<std::string> done);

    // Hands the answers that have come to their callbacks; never waits. Call once a frame.
    void poll();
    // Waits until every request sent is answered and its callback called.
    void finish();
    // Requests sent whose callbacks have not been called yet.
    [[nodiscard]] int pending() const;

private:
    // Sends the request to the board in use, its answer read by `read` into `done`.
    template <typename Value, typename Read>
    void send(BoardRequest&& request, Read read, Done<Value> done);

    BoardKeys keys_;
    std::optional<BoardAddress> address_;
    // The identity at the board in use, once read.
    mutable std::optional<host::Expected<std::optional<BoardIdentity>>> identity_;
    std::unique_ptr<BoardTransport> transport_;
    // Transports of boards no longer in use, until their requests are answered.
    std::vector<std::unique_ptr<BoardTransport>> retired_;
};

}  // namespace sandbox
