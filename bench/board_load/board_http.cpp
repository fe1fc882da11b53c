/*
 * Sends requests to a board on the local machine and turns each outcome, a transport failure
 * included, into an Answer. The free functions build a client per request, while BoardConnection
 * holds on to one; clientOf gives both the same timeouts. Callers test status for 0 instead of
 * handling an exception when the server is down.
 */
#include "board_http.h"

#include <fmt/format.h>
#include <httplib.h>

#include <chrono>

namespace board_load {

namespace {

httplib::Client clientOf(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(std::chrono::seconds(10));
    // A run waits for a worker, and a worker has up to the server's --verify-ms.
    client.set_read_timeout(std::chrono::minutes(2));
    client.set_write_timeout(std::chrono::seconds(30));
    // As a browser sends: a body written after its headers would wait for their ACK.
    client.set_tcp_nodelay(true);
    return client;
}

Answer answerOf(const httplib::Result& result) {
    if (!result) return {0, {}, {}, httplib::to_string(result.error())};
    // Parsing with exceptions off turns a body that is not JSON into a discarded value, for which
    // contains() is false; the raw text is kept beside it.
    return {result->status, nlohmann::json::parse(result->body, nullptr, false), result->body, {}};
}

httplib::Headers keyHeaders(const std::string& key) {
    httplib::Headers headers;
    if (!key.empty()) headers.emplace("Authorization", "Bearer " + key);
    return headers;
}

}  // namespace

std::string Answer::kind() const {
    if (status == 0) return fmt::format("no answer ({})", why);
    // value() throws on anything but an object, hence the test first. A 422 with error "bad" gives
    // "422 bad", without one just "422".
    const std::string error = body.is_object() ? body.value("error", "") : "";
    return error.empty() ? std::to_string(status) : fmt::format("{} {}", status, error);
}

Answer post(int port, const std::string& path, const std::string& body, const std::string& key) {
    return answerOf(clientOf(port).Post(path, keyHeaders(key), body, "application/json"));
}

Answer get(int port, const std::string& path) { return answerOf(clientOf(port).Get(path)); }

BoardConnection::BoardConnection(int port) : client_(clientOf(port)) { client_.set_keep_alive(true); }

Answer BoardConnection::post(const std::string& path, const std::string& body, const std::string& key) {
    return answerOf(client_.Post(path, keyHeaders(key), body, "application/json"));
}

}  // namespace board_load
