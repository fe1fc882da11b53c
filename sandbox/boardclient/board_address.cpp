/*
 * Splits a board's address into scheme, host, port and path prefix, and puts an origin together
 * again from those parts. Parsing goes from the outside in: forbidden characters first, then the
 * scheme, which brings its default port, then host and port, then the path. The first check that
 * fails ends it with a line quoting the address.
 */
#include "board_address.h"

#include "number_text.h"

#include <fmt/format.h>

#include <algorithm>

namespace sandbox {

namespace {

constexpr int highestPort = 65535;

struct Scheme {
    const char* name;
    int port;
};
constexpr Scheme schemes[] = {{"http", 80}, {"https", 443}};

tl::unexpected<host::Failure> refused(const std::string& address, const std::string& why) {
    return host::failure(fmt::format("\"{}\" is no board's address: {}", address, why));
}

// The host and port of "host", "host:port", "[v6]" or "[v6]:port"; false where they are not.
bool splitAuthority(const std::string& authority, BoardAddress& out) {
    std::string portText;
    if (authority.starts_with('[')) {
        // "[::1]:8080" gives host "::1" and port 8080; after the bracket only a colon and a port
        // may follow.
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        out.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return false;
            portText = authority.substr(close + 2);
            if (portText.empty()) return false;
        }
    } else {
        // Unbracketed, the first colon ends the host, so an IPv6 address needs its brackets: "::1"
        // leaves an empty host and is refused below.
        const std::size_t colon = authority.find(':');
        out.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return false;
        }
    }
    if (out.host.empty() || out.host.find_first_of("@[]") != std::string::npos) return false;
    // The scheme's default port, set by the caller beforehand, stays.
    if (portText.empty()) return true;
    const std::optional<int> port = parseNumber<int>(portText);
    if (!port || *port < 1 || *port > highestPort) return false;
    out.port = *port;
    return true;
}

}  // namespace

std::string BoardAddress::origin() const {
    // Only an IPv6 host holds a colon; it gets back the brackets that parsing removed.
    const bool v6 = host.find(':') != std::string::npos;
    return fmt::format("{}://{}{}{}:{}", scheme, v6 ? "[" : "", host, v6 ? "]" : "", port);
}

host::Expected<BoardAddress> parseBoardAddress(const std::string& address) {
    if (address.empty()) return host::failure("no board's address is given");
    // Compared as unsigned char, so that bytes above 0x7f, as in UTF-8 text, do not count as
    // negative and fall under the space.
    if (std::any_of(address.begin(), address.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; }))
        return refused(address, "it holds a space or a control character");
    BoardAddress out;
    const std::size_t separator = address.find("://");
    const std::string scheme = separator == std::string::npos ? "" : address.substr(0, separator);
    for (const Scheme& known : schemes) {
        if (scheme == known.name) {
            out.scheme = known.name;
            out.port = known.port;
        }
    }
    if (out.scheme.empty()) return refused(address, "it begins with neither http:// nor https://");
    if (address.find_first_of("?#") != std::string::npos) return refused(address, "it holds a query or a fragment");
    const std::string rest = address.substr(separator + 3);
    const std::size_t slash = rest.find('/');
    if (!splitAuthority(rest.substr(0, slash), out)) return refused(address, "its host or port is none");
    out.prefix = slash == std::string::npos ? "" : rest.substr(slash);
    while (out.prefix.ends_with('/')) out.prefix.pop_back();
    out.text = address;
    while (out.text.ends_with('/')) out.text.pop_back();
    return out;
}

std::string boardLine(const std::string& address, const std::string& what) {
    return fmt::format("board {}: {}", address, what);
}

}  // namespace sandbox
