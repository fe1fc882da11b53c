// The load's HTTP to a board on 127.0.0.1: one request on a connection of its own (as a browser
// that keeps none open would), its answer as status and JSON.
#pragma once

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

}  // namespace board_load
