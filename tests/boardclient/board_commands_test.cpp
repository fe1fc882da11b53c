// Playing on a board through the real freeplay, headless, against a real quelmara-board on
// 127.0.0.1: naming oneself once (the key kept in a file of mode 0600, never printed), submitting
// recorded rounds, the refusals' lines, and auto-submitting a pack row's new best.
#include "board_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <memory>
#include <string>

namespace {

using nlohmann::json;
using testing_support::Args;
using testing_support::FreeplayResult;
using testing_support::runFreeplay;

// The autopilot's first rounds: pack rows 1 and 2 at least in 200 frames.
constexpr char autopilotRounds[] = "QLM_enabled 1\nsandbox_autopilot 1\nquelmara\nsandbox_frames 200\n";

using Player = testing_support::BoardPlayer;

class BoardPlay : public testing_support::BoardTest {
protected:
    [[nodiscard]] std::string boardLine(const std::string& rest) const {
        return fmt::format("board {}: {}", server_->address(), rest);
    }
};

// The lines of a run that begin "Board ADDRESS: ".
std::vector<std::string> boardLines(const FreeplayResult& run, const std::string& address) {
    return run.starting(fmt::format("Board {}: ", address));
}

TEST_F(BoardPlay, ANameIsTakenOnceItsKeyKeptPrivateAndARecordedRoundIsListedFirst) {
    const Player ana = player("ana");
    const FreeplayResult first =
        ana.play(std::string("sandbox_board_name Ana\n") + autopilotRounds + "sandbox_board_submit 1\n", onTheBoard());
    EXPECT_TRUE(first.has(
        fmt::format("You are Ana at the board now; its key is kept in {}, which is yours alone", ana.keys().string())))
        << first.all();
    const std::vector<std::string> listed = boardLines(first, server_->address());
    ASSERT_EQ(listed.size(), 1u) << first.all();
    EXPECT_TRUE(listed[0].starts_with(fmt::format("Board {}: round 1 verified, pack round 1 in ", server_->address())))
        << listed[0];
    EXPECT_TRUE(listed[0].ends_with(" s, rank 1")) << listed[0];

    struct stat info {};
    ASSERT_EQ(::stat(ana.keys().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    const json keys = json::parse(testing_support::fileText(ana.keys()), nullptr, false);
    ASSERT_TRUE(keys.is_object()) << testing_support::fileText(ana.keys());
    const std::string key = keys["boards"][0].value("key", "");
    ASSERT_EQ(key.size(), 64u);
    for (const std::string& text : {first.all(), testing_support::fileText(ana.folder / "c.cfg"), server_->output()})
        EXPECT_EQ(text.find(key), std::string::npos) << text;

    // The board is saved with the settings; the name comes from the keys' file.
    const FreeplayResult again = ana.play("sandbox_board_name\nsandbox_board_name Anna\nsandbox_board_url\n");
    EXPECT_EQ(again.lines, (std::vector<std::string>{
                               "QLM Plugin loaded!", fmt::format("You are Ana at {}", server_->address()),
                               fmt::format("sandbox_board_name: you are Ana at {} already; the board keeps that name "
                                           "for you (its key is in {})",
                                           server_->address(), ana.keys().string()),
                               fmt::format("sandbox_board_url \"{}\"", server_->address()), "QLM Plugin stopped!"}))
        << again.all();

    const Player bob = player("bob");
    const FreeplayResult second =
        bob.play(std::string("sandbox_board_name Bob\n") + autopilotRounds + "sandbox_board_submit 2\n", onTheBoard());
    const std::vector<std::string> bobs = boardLines(second, server_->address());
    ASSERT_EQ(bobs.size(), 1u) << second.all();
    EXPECT_TRUE(bobs[0].starts_with(fmt::format("Board {}: round 2 verified, pack round 2 in ", server_->address())))
        << bobs[0];
    const json pack = get("/api/boards/pack?difficulty=14");
    ASSERT_TRUE(pack.is_object()) << pack;
    EXPECT_EQ(pack["rows"][0]["top"].size(), 1u) << pack;
    EXPECT_EQ(pack["rows"][0]["top"][0]["name"], "Ana") << pack;
    EXPECT_EQ(pack["rows"][1]["top"][0]["name"], "Bob") << pack;
}

TEST_F(BoardPlay, EachRefusalIsOneLineAndTheRoundStaysInTheHistory) {
    const Player ana = player("ana");
    static_cast<void>(ana.play(std::string("sandbox_board_name Ana\n") + autopilotRounds, onTheBoard()));
    const Player random = player("random");
    static_cast<void>(
        random.play(std::string("sandbox_board_name Rand\nQLM_training_mode 1\n") + autopilotRounds, onTheBoard()));
    const Player other = player("other");
    const std::string address = server_->address();
    const struct {
        const Player* who;
        std::string line;
        std::string said;
    } cases[] = {
        {&ana, "sandbox_board_submit 99",
         fmt::format("sandbox_board_submit: round 99 not submitted: no round 99 in {}",
                     (ana.folder / "h.sqlite").string())},
        {&ana, "sandbox_board_submit x",
         "sandbox_board_submit: usage: sandbox_board_submit ID, the number of a recorded round"},
        {&random, "sandbox_board_submit 1",
         "sandbox_board_submit: round 1 not submitted: " + boardLine("only the pack's rounds have boards (HTTP 422)")},
        {&other, "sandbox_board_name Ana",
         "sandbox_board_name: Ana is not yours: " + boardLine("the name is taken (HTTP 409)")},
        {&other, "sandbox_board_name ana!",
         "sandbox_board_name: ana! is not yours: " +
             boardLine("a name holds only letters, digits, '_' and '-' (HTTP 400)")},
        {&other, "sandbox_board_submit 1",
         "sandbox_board_submit: round 1 not submitted: no round 1 in " + (other.folder / "h.sqlite").string()},
        {&ana, "sandbox_board_url ftp://x",
         fmt::format("sandbox_board_url: \"ftp://x\" is no board's address: it begins with neither http:// nor "
                     "https://; the board stays {}",
                     address)},
    };
    for (const auto& c : cases) {
        const FreeplayResult run = c.who->play(c.line + "\n", onTheBoard());
        EXPECT_TRUE(run.has(c.said)) << c.line << "\n" << run.all();
    }
    // Without the board: a port nothing listens on now.
    server_.reset();
    const FreeplayResult offline = ana.play("sandbox_board_submit 1\nsandbox_board_name\n");
    EXPECT_TRUE(offline.has("sandbox_board_submit: round 1 not submitted: board " + address + ": cannot connect"))
        << offline.all();
    const FreeplayResult none = ana.play("sandbox_board_url \"\"\nsandbox_board_submit 1\n");
    EXPECT_TRUE(
        none.has("sandbox_board_submit: round 1 not submitted: no board is set: start with --board URL, or "
                 "set sandbox_board_url URL"))
        << none.all();
    const FreeplayResult shared =
        testing_support::runCommand(Args(testing_support::freeplayPath, "--share-run", 1) + ana.files());
    EXPECT_EQ(shared.exitCode, 0) << shared.all();
    EXPECT_EQ(shared.lines.size(), 1u) << "the round stays in the history\n" << shared.all();
}

TEST_F(BoardPlay, AutoSubmitListsEachPackRowsNewBestAsItEnds) {
    for (const bool automatic : {false, true}) {
        const std::string name = automatic ? "Auto" : "Manual";
        const Player who = player(name);
        const FreeplayResult run = who.play(fmt::format("sandbox_board_name {}\nsandbox_board_auto_submit {}\n{}", name,
                                                        automatic ? 1 : 0, autopilotRounds),
                                            onTheBoard());
        const json bests = get("/api/players/" + name);
        ASSERT_TRUE(bests.is_object()) << bests;
        const std::vector<std::string> listed = boardLines(run, server_->address());
        EXPECT_EQ(listed.size(), bests["bests"].size()) << run.all();
        if (!automatic) {
            EXPECT_TRUE(listed.empty()) << run.all();
            continue;
        }
        ASSERT_GE(listed.size(), 2u) << run.all();
        for (std::size_t row = 1; row <= listed.size(); ++row) {
            EXPECT_TRUE(listed[row - 1].starts_with(
                fmt::format("Board {}: your new best verified, pack round {} in ", server_->address(), row)))
                << listed[row - 1];
        }
    }
}

TEST(BoardOption, ABoardThatIsNoAddressIsOneLineAndNothingRuns) {
    const FreeplayResult run = testing_support::runCommand(
        Args(testing_support::freeplayPath, "--headless", "--board", "ftp://board", "--no-history"));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.all(),
              "freeplay: --board: \"ftp://board\" is no board's address: it begins with neither http:// "
              "nor https://\n");
}

}  // namespace
