#include "cross_origin.h"

#include "json_reply.h"

#include <algorithm>
#include <string_view>

namespace board {

namespace {

constexpr char allowedMethods[] = "GET, HEAD, POST";
constexpr char allowedHeaders[] = "Authorization, Content-Type";
// How long, in seconds, a browser may keep a preflight's answer.
constexpr char preflightSeconds[] = "600";

bool isAllowedMethod(std::string_view method) { return method == "GET" || method == "HEAD" || method == "POST"; }

}  // namespace

CrossOrigin::CrossOrigin(std::vector<std::string> allowed) : allowed_(std::move(allowed)) {}

void CrossOrigin::serveOn(httplib::Server& server) const {
    server.set_pre_routing_handler([this](const auto& request, auto& response) { return check(request, response); });
}

bool CrossOrigin::allowed(const std::string& origin) const {
    return std::find(allowed_.begin(), allowed_.end(), origin) != allowed_.end();
}

CrossOrigin::Outcome CrossOrigin::check(const httplib::Request& request, httplib::Response& response) const {
    const std::string origin = request.get_header_value("Origin");
    if (request.method == "OPTIONS") return preflight(origin, request, response);
    if (!origin.empty() && allowed(origin)) {
        response.set_header("Access-Control-Allow-Origin", origin);
        response.set_header("Vary", "Origin");
    }
    return Outcome::Unhandled;
}

CrossOrigin::Outcome CrossOrigin::preflight(const std::string& origin, const httplib::Request& request,
                                            httplib::Response& response) const {
    if (origin.empty() || !request.has_header("Access-Control-Request-Method")) {
        response.status = 204;
        response.set_header("Allow", std::string(allowedMethods) + ", OPTIONS");
        return Outcome::Handled;
    }
    if (!allowed(origin)) {
        refuse(response, 403, "this origin's pages may not call the board (--allow-origin names those that may)");
        return Outcome::Handled;
    }
    if (!isAllowedMethod(request.get_header_value("Access-Control-Request-Method"))) {
        refuse(response, 405, std::string("the board answers ") + allowedMethods);
        return Outcome::Handled;
    }
    response.status = 204;
    response.set_header("Access-Control-Allow-Origin", origin);
    response.set_header("Access-Control-Allow-Methods", allowedMethods);
    response.set_header("Access-Control-Allow-Headers", allowedHeaders);
    response.set_header("Access-Control-Max-Age", preflightSeconds);
    response.set_header("Vary", "Origin");
    return Outcome::Handled;
}

}  // namespace board
