// Where a board server is, read once from the address a player gives it
// ("http://host:port/prefix"): what each build's transport connects to, the URL of a request, and
// the name a failure calls the board by.
//
// Index
//   BoardAddress         the scheme, host, port and path prefix of a board
//   BoardAddress::parse  the address from its text, or why it cannot be used
#pragma once

#include "failure.h"

#include <string>
#include <string_view>

namespace sandbox {

struct BoardAddress {
    bool secure = false;  // https
    std::string host;     // a name or an IPv4 address, or an IPv6 address without its brackets
    int port = 0;         // as given, else 80 for http and 443 for https
    std::string prefix;   // "" or the path the API lies below ("/quelmara"), without a last slash

    // "http://host", "https://host:port", "http://[::1]:8737/board/": the scheme in any case; no
    // user name, query or fragment; a port from 1 to 65535.
    [[nodiscard]] static host::Expected<BoardAddress> parse(std::string_view text);

    // The host as a URL writes it: an IPv6 address in brackets.
    [[nodiscard]] std::string urlHost() const;
    // "http://host:port" and the prefix: how the board is named, always with its port.
    [[nodiscard]] std::string text() const;
    // The path a request for `path` ("/api/runs") asks the server for: the prefix and the path.
    [[nodiscard]] std::string target(std::string_view path) const { return prefix + std::string(path); }
    // The whole URL of a request for `path`.
    [[nodiscard]] std::string url(std::string_view path) const { return text() + std::string(path); }
    // The one line a transport fails with: "board http://host:port: WHAT".
    [[nodiscard]] tl::unexpected<host::Failure> failure(std::string_view what) const;
};

}  // namespace sandbox
