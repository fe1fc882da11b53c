// The board's addresses and answers as the client reads them, directly: the addresses every build
// takes and refuses, and every answer that is no board's becoming one line that names the board.
#include "board_answers.h"
#include "board_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sandbox::BoardAnswer;

TEST(BoardAddress, TakesHttpAndHttpsWithTheirPortsAndRefusesTheRestWithWhy) {
    const struct {
        std::string address;
        std::string origin;  // empty: refused
        std::string prefix;
    } cases[] = {
        {"http://127.0.0.1:8737", "http://127.0.0.1:8737", ""},
        {"http://127.0.0.1:8737/", "http://127.0.0.1:8737", ""},
        {"https://board.example", "https://board.example:443", ""},
        {"http://board.example/quelmara/", "http://board.example:80", "/quelmara"},
        {"http://[::1]:9000", "http://[::1]:9000", ""},
        {"ftp://board.example", "", ""},
        {"board.example:8737", "", ""},
        {"http://", "", ""},
        {"http://:8737", "", ""},
        {"http://host:0", "", ""},
        {"http://host:65536", "", ""},
        {"http://host:80x", "", ""},
        {"http://host:", "", ""},
        {"http://user@host", "", ""},
        {"http://host/a?b=1", "", ""},
        {"http://ho st", "", ""},
    };
    for (const auto& c : cases) {
        const host::Expected<sandbox::BoardAddress> parsed = sandbox::parseBoardAddress(c.address);
        if (c.origin.empty()) {
            ASSERT_FALSE(parsed) << c.address;
            EXPECT_TRUE(parsed.error().message.starts_with("\"" + c.address + "\" is no board's address: "))
                << parsed.error().message;
            continue;
        }
        ASSERT_TRUE(parsed) << c.address << ": " << parsed.error().message;
        EXPECT_EQ(parsed->origin(), c.origin) << c.address;
        EXPECT_EQ(parsed->prefix, c.prefix) << c.address;
    }
    EXPECT_EQ(sandbox::parseBoardAddress("").error().message, "no board's address is given");
}

constexpr char board[] = "http://127.0.0.1:9";

TEST(BoardAnswers, EveryAnswerThatIsNoBoardsIsOneLineNamingTheBoard) {
    const struct {
        host::Expected<BoardAnswer> answer;
        std::string line;
    } cases[] = {
        {host::failure("board http://127.0.0.1:9: cannot connect"), "board http://127.0.0.1:9: cannot connect"},
        {BoardAnswer{409, R"({"error": "the name is taken"})"},
         "board http://127.0.0.1:9: the name is taken (HTTP 409)"},
        {BoardAnswer{502, "<html>Bad gateway</html>"}, "board http://127.0.0.1:9: it refused the request (HTTP 502)"},
        {BoardAnswer{404, R"({"error": 7})"}, "board http://127.0.0.1:9: it refused the request (HTTP 404)"},
        {BoardAnswer{200, "<html>a page</html>"}, "board http://127.0.0.1:9: its answer is no JSON object (HTTP 200)"},
        {BoardAnswer{200, "[1, 2]"}, "board http://127.0.0.1:9: its answer is no JSON object (HTTP 200)"},
        {BoardAnswer{201, R"({"name": "Ana"})"},
         "board http://127.0.0.1:9: its answer is not a board's: key 'key' not found"},
        {BoardAnswer{201, R"({"name": "Ana", "key": 5})"},
         "board http://127.0.0.1:9: its answer is not a board's: type must be string, but is number"},
    };
    for (const auto& c : cases) {
        const host::Expected<sandbox::Registration> read = sandbox::readRegistration(board, c.answer);
        ASSERT_FALSE(read) << c.line;
        EXPECT_EQ(read.error().message, c.line);
    }
}

TEST(BoardAnswers, TheBoardsAnswersAreReadWhole) {
    const host::Expected<sandbox::PackBoard> pack = sandbox::readPackBoard(
        board, BoardAnswer{200, R"({"difficulty": 14, "rows": [{"row": 1, "top": [{"rank": 1, "name": "Ana",
            "run": 3, "ticks": 37, "seconds": "0.30"}]}, {"row": 2, "top": []}],
            "pack": [{"rank": 1, "name": "Ana", "ticks": 400, "seconds": "3.33"}]})"});
    ASSERT_TRUE(pack) << pack.error().message;
    EXPECT_EQ(pack->difficulty, 14);
    ASSERT_EQ(pack->rows.size(), 2u);
    ASSERT_EQ(pack->rows[0].top.size(), 1u);
    EXPECT_EQ(pack->rows[0].top[0].name, "Ana");
    EXPECT_EQ(pack->rows[0].top[0].run, 3);
    EXPECT_EQ(pack->rows[0].top[0].ticks, 37);
    EXPECT_TRUE(pack->rows[1].top.empty());
    ASSERT_EQ(pack->pack.size(), 1u);
    EXPECT_EQ(pack->pack[0].ticks, 400);
    const host::Expected<sandbox::PackBoard> rowWithoutTop =
        sandbox::readPackBoard(board, BoardAnswer{200, R"({"difficulty": 14, "rows": [{"row": 1}], "pack": []})"});
    ASSERT_FALSE(rowWithoutTop);
    EXPECT_EQ(rowWithoutTop.error().message,
              "board http://127.0.0.1:9: its answer is not a board's: key 'top' not found");
    const host::Expected<sandbox::ListedRun> refused = sandbox::readListedRun(
        board, BoardAnswer{422, R"json({"verified": false, "error": "not verified: the code is damaged (x)"})json"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "board http://127.0.0.1:9: not verified: the code is damaged (x) (HTTP 422)");
}

}  // namespace
