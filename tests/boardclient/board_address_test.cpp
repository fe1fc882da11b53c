// A board's address as every build's transport reads it: the parts of the addresses a player may
// give, the names and URLs made from them, and the reason each unusable one is refused.
#include "board_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sandbox::BoardAddress;

struct GoodAddress {
    const char* text;
    bool secure;
    const char* host;
    int port;
    const char* prefix;
    const char* named;  // BoardAddress::text()
};

TEST(BoardAddress, ReadsTheSchemeHostPortAndPrefix) {
    const GoodAddress table[] = {
        {"http://127.0.0.1:8737", false, "127.0.0.1", 8737, "", "http://127.0.0.1:8737"},
        {"http://board.example", false, "board.example", 80, "", "http://board.example:80"},
        {"https://board.example", true, "board.example", 443, "", "https://board.example:443"},
        {"HTTPS://Board.Example:8443/", true, "Board.Example", 8443, "", "https://Board.Example:8443"},
        {"http://localhost:1/quelmara", false, "localhost", 1, "/quelmara", "http://localhost:1/quelmara"},
        {"https://a-b.example:65535/x/y//", true, "a-b.example", 65535, "/x/y", "https://a-b.example:65535/x/y"},
        {"http://[::1]:8737/", false, "::1", 8737, "", "http://[::1]:8737"},
        {"http://[2001:db8::7]/board", false, "2001:db8::7", 80, "/board", "http://[2001:db8::7]:80/board"},
        {"http://h:00080", false, "h", 80, "", "http://h:80"},
    };
    for (const GoodAddress& good : table) {
        SCOPED_TRACE(good.text);
        const host::Expected<BoardAddress> address = BoardAddress::parse(good.text);
        ASSERT_TRUE(address) << address.error().message;
        EXPECT_EQ(address->secure, good.secure);
        EXPECT_EQ(address->host, good.host);
        EXPECT_EQ(address->port, good.port);
        EXPECT_EQ(address->prefix, good.prefix);
        EXPECT_EQ(address->text(), good.named);
    }
}

TEST(BoardAddress, PutsRequestsBelowItsPrefix) {
    const host::Expected<BoardAddress> bare = BoardAddress::parse("http://[::1]:8737");
    const host::Expected<BoardAddress> prefixed = BoardAddress::parse("https://board.example/quelmara/");
    ASSERT_TRUE(bare && prefixed);
    EXPECT_EQ(bare->urlHost(), "[::1]");
    EXPECT_EQ(bare->target("/api/runs"), "/api/runs");
    EXPECT_EQ(bare->url("/api/runs/7"), "http://[::1]:8737/api/runs/7");
    EXPECT_EQ(prefixed->urlHost(), "board.example");
    EXPECT_EQ(prefixed->target("/api/boards/pack?difficulty=14"), "/quelmara/api/boards/pack?difficulty=14");
    EXPECT_EQ(prefixed->url("/api/players"), "https://board.example:443/quelmara/api/players");
    EXPECT_EQ(prefixed->failure("cannot connect").value().message,
              "board https://board.example:443/quelmara: cannot connect");
}

struct BadAddress {
    const char* text;
    const char* why;  // what the failure ends with
};

TEST(BoardAddress, RefusesWhatCannotBeReachedSayingWhy) {
    const BadAddress table[] = {
        {"", "not an http:// or https:// address"},
        {"board.example:8737", "not an http:// or https:// address"},
        {"ftp://board.example", "not an http:// or https:// address"},
        {"ws://board.example", "not an http:// or https:// address"},
        {"http:/board.example", "not an http:// or https:// address"},
        {"http://", "no host"},
        {"http://:8737", "no host"},
        {"https:///api", "no host"},
        {"http://board_example", "not a host name: board_example"},
        {"http://b\xc3\xb6rd.example", "it has a space, a control character or one outside ASCII"},
        {"http://board.example /x", "it has a space, a control character or one outside ASCII"},
        {"http://board.example\t", "it has a space, a control character or one outside ASCII"},
        {"http://board.example:", "the port must be a number from 1 to 65535"},
        {"http://board.example:0", "the port must be a number from 1 to 65535"},
        {"http://board.example:65536", "the port must be a number from 1 to 65535"},
        {"http://board.example:123456", "the port must be a number from 1 to 65535"},
        {"http://board.example:-1", "the port must be a number from 1 to 65535"},
        {"http://board.example:80:81", "the port must be a number from 1 to 65535"},
        {"http://board.example:8o", "the port must be a number from 1 to 65535"},
        {"http://[::1", "an IPv6 address without its closing ']'"},
        {"http://[]:80", "not an IPv6 address: []"},
        {"http://[board]:80", "not an IPv6 address: [board]"},
        {"http://[::1]x", "the port must be a number from 1 to 65535"},
        {"http://ana@board.example", "a board's address has no user name"},
        {"http://board.example/?difficulty=1", "a board's address has no query or fragment"},
        {"http://board.example#top", "a board's address has no query or fragment"},
    };
    for (const BadAddress& bad : table) {
        SCOPED_TRACE(bad.text);
        const host::Expected<BoardAddress> address = BoardAddress::parse(bad.text);
        ASSERT_FALSE(address) << address->text();
        EXPECT_EQ(address.error().message, "board address \"" + std::string(bad.text) + "\": " + bad.why);
    }
}

}  // namespace
