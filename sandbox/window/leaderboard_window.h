// The Leaderboard window (Dear ImGui): the board's pack at the difficulty being played, each row's
// top (name, time, medal), the player's own rank and medal there, the pack's sums, a Refresh
// button, and "Race the record" beside each row, which asks the board for the row's fastest run
// and races it as the ghost exactly as `sandbox_ghost run CODE` does. Without a board set it says
// how to set one. It asks the board through the board's client and its answers come as the frames
// go (the sandbox's takeResults polls the client every frame); a frame never waits for the board.
#pragma once

#include "board_commands.h"
#include "sandbox.h"

#include <memory>
#include <optional>
#include <string>

namespace sandbox {

class LeaderboardWindow {
public:
    LeaderboardWindow(Sandbox& sandbox, BoardCommands& board);
    // Answers still to come are dropped.
    ~LeaderboardWindow();
    LeaderboardWindow(const LeaderboardWindow&) = delete;
    LeaderboardWindow& operator=(const LeaderboardWindow&) = delete;

    // Draws the window inside the current Dear ImGui frame, with what the board has answered so
    // far; asks it again where the board, the player or the difficulty changed.
    void draw();
    // Asks the board for the pack and the player's bests again, as Refresh does.
    void refresh();
    // Races row `packRow`'s record as the ghost, as its "Race the record" button does.
    void raceRecord(int packRow);

    // What the board answered, shared with the callbacks of the requests under way, which go with
    // the window: none is called once it is gone.
    struct Shown;

private:
    void drawRows();
    void drawRow(int index);
    void drawPackSums();

    Sandbox& sandbox_;
    BoardCommands& board_;
    std::shared_ptr<Shown> shown_;
};

}  // namespace sandbox
