// A board's address as a player gives it: "http://host:port" or "https://host", optionally with
// the path the board is served under ("https://example.org/quelmara"). Every transport reads it
// here, so each build takes and refuses the same addresses.
#pragma once

#include "failure.h"

#include <string>

namespace sandbox {

struct BoardAddress {
    std::string scheme;  // "http" or "https"
    std::string host;    // a name, an IPv4 address, or an IPv6 one without its brackets
    int port = 0;        // the scheme's own where none is given
    std::string prefix;  // the path before the API's, without a trailing slash; may be empty
    std::string text;    // the address as given, without a trailing slash: how lines name the board

    // "http://host:port" (the port always written), as a client library takes it.
    [[nodiscard]] std::string origin() const;
};

// The address, or why it cannot be one: not http or https, no host, a port that is no port, a
// query or a fragment, a space or a control character.
[[nodiscard]] host::Expected<BoardAddress> parseBoardAddress(const std::string& address);

// "board http://host:port: WHAT": a line about the board at that address.
[[nodiscard]] std::string boardLine(const std::string& address, const std::string& what);

}  // namespace sandbox
