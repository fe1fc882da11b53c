// The board's answers: a JSON body with its status, and an error as {"error": "..."}.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace board {

void reply(httplib::Response& response, int status, const nlohmann::json& body);
void refuse(httplib::Response& response, int status, const std::string& why);

}  // namespace board
