// The load's HTTP to a board on 127.0.0.1, its answers as status and JSON: a request on a
// connection of its own, or through a connection kept open between requests (as a browser keeps
// one), made again where the server closed it.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace board_load {

struct Answer {
    int status = 0;  // 0: no answer
    nlohmann::json body;
    std::string text;  // the body as sent
    std::string why;   // where there was no answer: cpp-httplib's reason

    // The answer's kind, for the tally of errors: "no answer (...)" or the status and its error.
    [[nodiscard]] std::string kind() const;
};

Answer post(int port, const std::string& path, const std::string& body, const std::string& key = "");
Answer get(int port, const std::string& path);

class BoardConnection {
public:
    explicit BoardConnection(int port);
    Answer post(const std::string& path, const std::string& body, const std::string& key = "");

private:
    httplib::Client client_;
};

}  // namespace board_load
