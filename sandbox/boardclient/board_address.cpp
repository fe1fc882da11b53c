#include "board_address.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace sandbox {

namespace {

constexpr int httpPort = 80;
constexpr int httpsPort = 443;
constexpr int highestPort = 65535;
constexpr std::size_t portDigits = 5;

bool isHostCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }
bool isIpv6Character(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; }
// Printable ASCII but the space: what an address may be written with.
bool isAddressCharacter(char c) { return c > ' ' && c <= '~'; }

std::string lowered(std::string_view text) {
    std::string low(text);
    std::transform(low.begin(), low.end(), low.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return low;
}

// The port after the host (":8737"), or nothing for the scheme's own; 0 where it is not one.
int portOf(std::string_view afterHost, int schemesPort) {
    if (afterHost.empty()) return schemesPort;
    if (afterHost.front() != ':') return 0;
    const std::string_view digits = afterHost.substr(1);
    if (digits.empty() || digits.size() > portDigits) return 0;
    int port = 0;
    for (const char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        port = port * 10 + (c - '0');
    }
    return port <= highestPort ? port : 0;
}

// The host and the port from the address's authority ("host:port", "[::1]:port"), or why not.
host::Expected<BoardAddress> withAuthority(BoardAddress address, std::string_view authority) {
    std::string_view afterHost;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return host::failure("an IPv6 address without its closing ']'");
        const std::string_view inside = authority.substr(1, close - 1);
        if (inside.find(':') == std::string_view::npos || !std::all_of(inside.begin(), inside.end(), isIpv6Character)) {
            return host::failure("not an IPv6 address: [" + std::string(inside) + "]");
        }
        address.host = inside;
        afterHost = authority.substr(close + 1);
    } else {
        const std::size_t colon = authority.find(':');
        address.host = authority.substr(0, colon);
        if (colon != std::string_view::npos) afterHost = authority.substr(colon);
        if (address.host.empty()) return host::failure("no host");
        if (!std::all_of(address.host.begin(), address.host.end(), isHostCharacter)) {
            return host::failure("not a host name: " + address.host);
        }
    }
    address.port = portOf(afterHost, address.secure ? httpsPort : httpPort);
    if (address.port == 0) return host::failure("the port must be a number from 1 to 65535");
    return address;
}

// The address from its text, or the reason alone.
host::Expected<BoardAddress> parsed(std::string_view text) {
    if (!std::all_of(text.begin(), text.end(), isAddressCharacter)) {
        return host::failure("it has a space, a control character or one outside ASCII");
    }
    const std::size_t schemeEnd = text.find("://");
    const std::string scheme = schemeEnd == std::string_view::npos ? "" : lowered(text.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https") return host::failure("not an http:// or https:// address");
    const std::string_view rest = text.substr(schemeEnd + 3);
    if (rest.find_first_of("?#") != std::string_view::npos)
        return host::failure("a board's address has no query or fragment");
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    if (authority.find('@') != std::string_view::npos) return host::failure("a board's address has no user name");
    BoardAddress address;
    address.secure = scheme == "https";
    if (slash != std::string_view::npos) address.prefix = rest.substr(slash);
    while (address.prefix.ends_with('/')) address.prefix.pop_back();
    return withAuthority(std::move(address), authority);
}

}  // namespace

host::Expected<BoardAddress> BoardAddress::parse(std::string_view text) {
    host::Expected<BoardAddress> address = parsed(text);
    if (!address) return host::failure("board address \"" + std::string(text) + "\": " + address.error().message);
    return address;
}

std::string BoardAddress::urlHost() const { return host.find(':') == std::string::npos ? host : "[" + host + "]"; }

std::string BoardAddress::text() const {
    return (secure ? "https://" : "http://") + urlHost() + ":" + std::to_string(port) + prefix;
}

tl::unexpected<host::Failure> BoardAddress::failure(std::string_view what) const {
    return host::failure("board " + text() + ": " + std::string(what));
}

}  // namespace sandbox
