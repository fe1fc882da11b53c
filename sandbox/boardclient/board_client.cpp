/*
 * Sends a player's requests to the board in use and brings each answer to its callback as typed
 * values. Every request goes through one private send, which pairs it with the reader for its
 * answer. Changing the address swaps the transport and forgets the cached identity, while the old
 * transport is kept and polled until its last answer has come. Callbacks run inside poll() or
 * finish(), or at once where a request fails before it is sent.
 */
#include "board_client.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <utility>

namespace sandbox {

namespace {

using nlohmann::json;

// A name in a path: the board's names are letters, digits, '_' and '-', which need no escaping;
// anything else is escaped so that it reaches the board as the player typed it.
std::string pathWord(const std::string& word) {
    std::string out;
    for (const char letter : word) {
        // Through unsigned char, so that a UTF-8 byte above 0x7f is written as two hex digits: "a
        // b" becomes "a%20b" and "é" becomes "%C3%A9".
        const auto c = static_cast<unsigned char>(letter);
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        out += plain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
    }
    return out;
}

}  // namespace

host::Expected<> BoardClient::useAddress(const std::string& address) {
    std::string trimmed = address;
    while (trimmed.ends_with('/')) trimmed.pop_back();
    // Nothing to do where the address is the one in use, or where none is set and none is wanted.
    // Trailing slashes do not count as a change.
    if (address_ ? address_->text == trimmed : trimmed.empty()) return {};
    // Address and transport are both made before any member changes, so that a failure leaves the
    // board in use untouched.
    std::optional<BoardAddress> parsed;
    std::unique_ptr<BoardTransport> transport;
    if (!trimmed.empty()) {
        host::Expected<BoardAddress> read = parseBoardAddress(address);
        if (!read) return tl::unexpected(read.error());
        host::Expected<std::unique_ptr<BoardTransport>> made = makeBoardTransport(read->text);
        if (!made) return tl::unexpected(made.error());
        parsed = std::move(*read);
        transport = std::move(*made);
    }
    // Destroying it now would drop the callbacks of requests still under way.
    if (transport_) retired_.push_back(std::move(transport_));
    identity_.reset();
    address_ = std::move(parsed);
    transport_ = std::move(transport);
    return {};
}

host::Expected<std::optional<BoardIdentity>> BoardClient::identity() const {
    if (!address_) return std::nullopt;
    // A failure to read the file is cached as well, and returned until identity_ is reset.
    if (!identity_) identity_ = keys_.find(address_->text);
    return *identity_;
}

template <typename Value, typename Read>
void BoardClient::send(BoardRequest&& request, Read read, Done<Value> done) {
    // done is called before send returns here, so callers must be ready for their callback at
    // once.
    if (!transport_) return done(host::failure(noBoardLine));
    // The address is copied into the callback, as address_ may name another board by the time the
    // answer comes.
    transport_->send(std::move(request), [board = address_->text, read, done = std::move(done)](
                                             host::Expected<BoardAnswer> answer) { done(read(board, answer)); });
}

void BoardClient::registerName(const std::string& name, Done<Registration> done) {
    // Empty only where no board is set; send then fails at once, so the callback below never reads
    // *board without a value.
    const std::optional<std::string> board = address_ ? std::optional(address_->text) : std::nullopt;
    auto keep = [this, board, done = std::move(done)](host::Expected<Registration> registered) {
        if (registered) {
            const BoardIdentity named{registered->name, registered->key};
            // The key is stored under the board that gave it, even if the player has changed
            // boards since.
            const host::Expected<> kept = keys_.keep(*board, named);
            // Read again at the next ask where it could not be kept.
            identity_.reset();
            // Cached only where that board is still the one in use; otherwise its name would pass
            // for the identity at another board.
            if (kept && address_ && address_->text == *board) identity_.emplace(std::optional<BoardIdentity>(named));
            if (!kept) {
                return done(host::failure(fmt::format("{} took the name {}, but its key could not be kept: {}", *board,
                                                      registered->name, kept.error().message)));
            }
        }
        done(std::move(registered));
    };
    send<Registration>({"POST", "/api/players", json{{"name", name}}.dump(), ""}, readRegistration, std::move(keep));
}

void BoardClient::submit(const std::string& code, Done<ListedRun> done) {
    const host::Expected<std::optional<BoardIdentity>> named = identity();
    if (!named) return done(tl::unexpected(named.error()));
    // Without a board this check is passed over, and send answers with the line on how to set one.
    if (address_ && !*named) {
        return done(
            host::failure(boardLine(address_->text, "you have not named yourself there yet: sandbox_board_name NAME")));
    }
    const std::string key = *named ? (*named)->key : std::string();
    send<ListedRun>({"POST", "/api/runs", json{{"run", code}}.dump(), key}, readListedRun, std::move(done));
}

void BoardClient::packBoard(int difficulty, Done<PackBoard> done) {
    send<PackBoard>({"GET", fmt::format("/api/boards/pack?difficulty={}", difficulty), "", ""}, readPackBoard,
                    std::move(done));
}

void BoardClient::playerBests(const std::string& name, Done<PlayerBests> done) {
    send<PlayerBests>({"GET", "/api/players/" + pathWord(name), "", ""}, readPlayerBests, std::move(done));
}

void BoardClient::runCode(std::int64_t id, Done<std::string> done) {
    send<std::string>({"GET", fmt::format("/api/runs/{}", id), "", ""}, readRunCode, std::move(done));
}

void BoardClient::poll() {
    if (transport_) transport_->poll();
    for (const std::unique_ptr<BoardTransport>& retired : retired_) retired->poll();
    // Done after the polling, so that a transport whose last answer has just been handed over goes
    // in the same call.
    std::erase_if(retired_, [](const std::unique_ptr<BoardTransport>& retired) { return retired->pending() == 0; });
}

void BoardClient::finish() {
    if (transport_) transport_->finish();
    for (const std::unique_ptr<BoardTransport>& retired : retired_) retired->finish();
    retired_.clear();
}

// Retired transports count too: two requests at the board in use and one at an earlier board make
// 3.
int BoardClient::pending() const {
    int count = transport_ ? transport_->pending() : 0;
    for (const std::unique_ptr<BoardTransport>& retired : retired_) count += retired->pending();
    return count;
}

}  // namespace sandbox
