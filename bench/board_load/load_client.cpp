/*
 * Plays one client of the load: it registers a player, then submits runs until told to stop, with
 * a forged one at regular intervals. run() picks the server, row and moment from the submission's
 * number, so the sequence is repeatable. What comes back goes into tally_, which the checks after
 * the load compare with the database. Registration has to succeed first, because the submissions
 * carry the key it returns.
 */
#include "load_client.h"

#include "board_http.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <thread>

namespace board_load {

namespace {

using nlohmann::json;

double millisecondsSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// A server that is down answers at once: a pause keeps the client from spinning on it.
void pauseIfDown(const Answer& answer) {
    if (answer.status == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

LoadClient::LoadClient(ClientSettings settings, const std::atomic<bool>& stop)
    : settings_(std::move(settings)), stop_(stop) {
    for (int row = 1; row <= 10; ++row) valid_.push_back(validRun(row));
}

bool LoadClient::registered() {
    for (int attempt = 0; !stop_; ++attempt) {
        // Each attempt uses a new name: if the answer was lost after the server had stored the
        // player, the same name might already be taken.
        name_ = fmt::format("{}{}_{}", loadPlayerPrefix, settings_.index, attempt);
        const Answer answer = post(portFor(attempt), "/api/players", json{{"name", name_}}.dump());
        if (answer.status == 201) {
            key_ = answer.body.value("key", "");
            return true;
        }
        ++tally_.errors[fmt::format("registering: {}", answer.kind())];
        pauseIfDown(answer);
    }
    return false;
}

Answer LoadClient::submit(int port, const std::string& body, const std::string& key) {
    if (!settings_.keepAlive) return post(port, "/api/runs", body, key);
    std::unique_ptr<BoardConnection>& connection = connections_[port];
    if (!connection) connection = std::make_unique<BoardConnection>(port);
    return connection->post("/api/runs", body, key);
}

int LoadClient::portFor(std::int64_t submission) const {
    const std::size_t servers = settings_.ports.size();
    // Client 1 with 3 servers begins at the second port and moves on one with each submission, so
    // clients start spread out.
    return settings_.ports[static_cast<std::size_t>(settings_.index + submission) % servers];
}

LoadClient::Clock::time_point LoadClient::slot(std::int64_t submission) const {
    if (settings_.rate <= 0) return std::chrono::steady_clock::now();
    const double every = settings_.clients / settings_.rate;  // seconds between this client's slots
    // Clients share the rate evenly and are staggered. With 10 clients at 5 a second, each has a
    // slot every 2 s, and client 3's submission 4 falls at 2 × (4 + 0.3) = 8.6 s.
    const double at =
        every * (static_cast<double>(submission) + static_cast<double>(settings_.index) / settings_.clients);
    return begun_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(at));
}

void LoadClient::run() {
    if (!registered()) return;
    begun_ = std::chrono::steady_clock::now();
    for (std::int64_t n = 0; !stop_; ++n) {
        const int row = static_cast<int>(n % 10) + 1;
        const std::int64_t round = n / settings_.forgedEvery;
        const auto at = slot(n);
        std::this_thread::sleep_until(at);
        // With forgedEvery 5, submissions 4, 9 and 14 are forged, and round (0, 1, 2) steps
        // through the kinds of forgery. forgedEvery must be above 0, as it is a divisor.
        if (n % settings_.forgedEvery == settings_.forgedEvery - 1) {
            submitForged(portFor(n), forgeries[static_cast<std::size_t>(round) % std::size(forgeries)], row);
        } else {
            submitValid(portFor(n), at, row);
        }
    }
}

void LoadClient::submitValid(int port, Clock::time_point at, int row) {
    const ValidRun& run = valid_[static_cast<std::size_t>(row - 1)];
    const Answer answer = submit(port, json{{"run", run.code}}.dump(), key_);
    // Measured from the slot and not from the sending, so time lost behind a slow earlier answer
    // counts as latency.
    if (answer.status != 0) tally_.latenciesMs.push_back(millisecondsSince(at));
    if (answer.status == 201 && answer.body.value("verified", false) && answer.body.contains("id")) {
        tally_.successes.push_back({name_, answer.body["id"].get<std::int64_t>(), row, run.code});
        return;
    }
    ++tally_.errors[answer.kind()];
    // With no answer or a 5xx the run may have been stored all the same; noneStoredTwice allows
    // for one more run per such case.
    if (answer.status == 0 || answer.status >= 500) ++tally_.inDoubt[name_];
    pauseIfDown(answer);
}

void LoadClient::submitForged(int port, Forgery forgery, int row) {
    // Only the foreign key forgery changes the key; the others send a forged code under the
    // player's own.
    const std::string key = forgery == Forgery::foreignKey ? foreignKey(key_) : key_;
    const Answer answer = submit(port, json{{"run", forgedCode(forgery, row)}}.dump(), key);
    if (answer.status == 201) {
        tally_.forgedAccepted.push_back(
            fmt::format("{} (row {}) was accepted: {}", forgeryName(forgery), row, answer.body.dump()));
    } else if (answer.status == 422 || answer.status == 401) {
        ++tally_.forgedRefused;
    } else {
        ++tally_.errors[fmt::format("{}: {}", forgeryName(forgery), answer.kind())];
        pauseIfDown(answer);
    }
}

}  // namespace board_load
