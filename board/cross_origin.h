// Which other origins' pages may call the board's API. The page the board serves (--site) is of
// the board's own origin and needs no header; by default no other origin is named, so a browser
// keeps the board's answers from another origin's page, and a preflight from one is refused with
// no cross-origin header. Each origin given (--allow-origin, "null" for a page opened from the
// disk) has its requests answered with Access-Control-Allow-Origin naming it, and its
// preflights for GET, HEAD and POST with the Authorization and Content-Type headers allowed.
//
// The API's bodies must be typed application/json (board_api.h), which no page of another origin
// can send without a preflight: so none can post to the board unless its origin is allowed.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

namespace board {

class CrossOrigin {
public:
    explicit CrossOrigin(std::vector<std::string> allowed);

    // Checks every request before it is routed; answers the preflights and the refusals itself.
    void serveOn(httplib::Server& server) const;

private:
    using Outcome = httplib::Server::HandlerResponse;
    [[nodiscard]] Outcome check(const httplib::Request& request, httplib::Response& response) const;
    [[nodiscard]] Outcome preflight(const std::string& origin, const httplib::Request& request,
                                    httplib::Response& response) const;
    [[nodiscard]] bool allowed(const std::string& origin) const;

    std::vector<std::string> allowed_;
};

}  // namespace board
