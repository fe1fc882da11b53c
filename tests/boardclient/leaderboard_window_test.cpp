// The Leaderboard window against a real quelmara-board: its rows, medals, the player's rank and
// the pack's sums drawn on a real Dear ImGui context once the board has answered; and, in the
// sandbox's window under a virtual X display, "Race the record" racing the row's fastest run as
// `sandbox_ghost run CODE` does.
#include "board_fixture.h"
#include "drawn_text.h"

#include "board_commands.h"
#include "leaderboard_window.h"
#include "medals.h"
#include "sandbox.h"

#include "console_names.h"
#include "gui_context.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>

namespace {

using nlohmann::json;
using testing_support::Args;

// Where the window puts things at first: the folded Leaderboard's arrow below the Progress
// window's, and, unfolded, pack row 1's "Race the record" button.
constexpr char unfoldClick[] = "sandbox_click 17 43";
constexpr char raceFirstRowClick[] = "sandbox_click 163 127";

class LeaderboardWindowTest : public testing_support::BoardTest {
protected:
    // The player names themself and the autopilot's new bests are submitted as they end.
    void submitNewBests(const std::string& player, int frames) const {
        static_cast<void>(
            this->player(player).play(fmt::format("sandbox_board_name {}\nsandbox_board_auto_submit 1\nQLM_enabled 1\n"
                                                  "sandbox_autopilot 1\nquelmara\nsandbox_frames {}\n",
                                                  player, frames),
                                      onTheBoard()));
    }
    [[nodiscard]] json packBoard() const {
        return get(fmt::format("/api/boards/pack?difficulty={}", defaultDifficulty));
    }
};

std::string drawnText(sandbox::LeaderboardWindow& window) {
    return testing_support::drawnText([&window] {
        ImGui::SetWindowCollapsed("Leaderboard", false);
        window.draw();
    });
}

TEST_F(LeaderboardWindowTest, ShowsEachRowsTopWithMedalsTheRankOfThePlayerAndSaysHowToSetABoard) {
    submitNewBests("Ana", 200);
    submitNewBests("Bob", 60);
    const json pack = packBoard();
    ASSERT_TRUE(pack.is_object()) << pack;
    const json& first = pack["rows"][0]["top"];
    ASSERT_EQ(first.size(), 2u) << pack;

    const testing_support::BoardPlayer ana = player("Ana");
    sandbox::Sandbox box(ana.folder / "c.cfg");
    sandbox::registerBoardVariables(box.commandOwner());
    sandbox::BoardCommands board(box, sandbox::BoardKeys(ana.keys()), nullptr, nullptr);
    host::GuiContext gui;
    gui.makeCurrent();
    sandbox::LeaderboardWindow window(box, board);
    static_cast<void>(drawnText(window));  // folded at first
    const std::string unset = drawnText(window);
    EXPECT_NE(unset.find("No board is set. Start freeplay with --board URL"), std::string::npos) << unset;

    box.runLine(fmt::format("{} {}", sandbox::boardUrlVariable, server_->address()));
    static_cast<void>(drawnText(window));  // asks the board
    box.takeResults(true);
    const std::string shown = drawnText(window);
    EXPECT_NE(shown.find(fmt::format("{}, difficulty {}", server_->address(), defaultDifficulty)), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("You are Ana"), std::string::npos) << shown;
    for (const json& run : first) {
        const int ticks = run["ticks"].get<int>();
        const std::string medal = sandbox::medalName(*sandbox::packMedal(1, ticks, defaultDifficulty));
        const std::string line = fmt::format("| {} | {} | {} s | {} |", run["rank"].get<int>(),
                                             run["name"].get<std::string>(), run["seconds"].get<std::string>(), medal);
        EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
        if (run["name"] == "Ana") {
            const std::string mine =
                fmt::format("You: rank {}, {} s, {}", run["rank"].get<int>(), run["seconds"].get<std::string>(), medal);
            EXPECT_NE(shown.find(mine), std::string::npos) << mine << "\n" << shown;
        }
    }
    EXPECT_NE(shown.find("You: no run here yet"), std::string::npos) << "a row Ana has not played\n" << shown;
    EXPECT_NE(shown.find("Nobody has a run on every row yet"), std::string::npos) << shown;
}

TEST_F(LeaderboardWindowTest, RaceTheRecordRacesTheRowsFastestRunAsTheGhost) {
    submitNewBests("Ana", 60);
    const json pack = packBoard();
    ASSERT_TRUE(pack.is_object() && !pack["rows"][0]["top"].empty()) << pack;
    const std::string seconds = pack["rows"][0]["top"][0]["seconds"];
    std::ofstream(folder_ / "script.txt") << "sandbox_tool_windows 1\nsandbox_wait 5\n"
                                          << unfoldClick << "\nsandbox_wait ready\nsandbox_wait 10\n"
                                          << raceFirstRowClick << "\nsandbox_wait ready\nsandbox_wait 5\n";
    const testing_support::FreeplayResult run = testing_support::runWindowed(
        Args("--frames", 60, "--script", folder_ / "script.txt") + onTheBoard() + player("Cy").files());
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_TRUE(run.has(fmt::format("Leaderboard: racing Ana's record on pack round 1, {} s", seconds))) << run.all();
    EXPECT_TRUE(
        run.has(fmt::format("ghost run: races you on pack round 1 at difficulty {}, {} s", defaultDifficulty, seconds)))
        << run.all();
    EXPECT_EQ(run.starting("Verified: pack round 1, ").size(), 1u) << run.all();
}

}  // namespace
