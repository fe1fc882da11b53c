#include "json_reply.h"

namespace board {

void reply(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void refuse(httplib::Response& response, int status, const std::string& why) {
    reply(response, status, nlohmann::json{{"error", why}});
}

}  // namespace board
