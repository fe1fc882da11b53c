// The board at the console, while it lives: the board's variables, naming oneself there, submitting
// a recorded round, and submitting a pack row's new best as it is recorded.
//   sandbox_board_url URL          the board (saved; empty, the default: no network at all)
//   sandbox_board_name [NAME]      registers NAME there once and keeps its key (board_identity.h);
//                                  alone, says who the player is there
//   sandbox_board_submit ID        submits recorded round ID's run code: one line, the verified
//                                  time and rank or why not; the round stays in the history
//   sandbox_board_auto_submit 0|1  1: a round that is a new best on a pack row is submitted once
//                                  it ends (saved; 0 by default)
// Where commands wait for their work (headless), each waits for its answer, so the lines come in
// the order of the commands; in the window the answers come as the frames go, through
// takeResults, which the window calls every frame and the exit with `wait`.
#pragma once

#include "board_client.h"

#include "history_db.h"
#include "history_writer.h"
#include "sandbox.h"

#include "command_owner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sandbox {

inline constexpr char boardUrlVariable[] = "sandbox_board_url";
inline constexpr char boardNameCommand[] = "sandbox_board_name";
inline constexpr char boardSubmitCommand[] = "sandbox_board_submit";
inline constexpr char boardAutoSubmitVariable[] = "sandbox_board_auto_submit";

// Registers the board's saved variables under `owner` (the sandbox's, for the whole run). Call it
// before the configuration file is read, so that their saved values are taken.
void registerBoardVariables(host::CommandOwner& owner);

class BoardCommands : public PendingResults {
public:
    // `history`: where the rounds submitted are read (null: none is read in this run, and
    // sandbox_board_submit says so); `writer`: what records them, whose new bests are submitted
    // while auto-submit is on (null: nothing is recorded, so nothing is). Both must outlive this.
    BoardCommands(Sandbox& sandbox, BoardKeys keys, HistoryDb* history, HistoryWriter* writer);
    ~BoardCommands() override;
    BoardCommands(const BoardCommands&) = delete;
    BoardCommands& operator=(const BoardCommands&) = delete;

    // The client, speaking to the board sandbox_board_url names now. A value that is no board's
    // address is said, and the variable put back to the board in use before.
    BoardClient& client();

    // PendingResults: hands the answers come so far to their callbacks; with `wait`, waits for
    // every request sent first.
    void takeResults(bool wait) override;

private:
    void nameCommand(const std::vector<std::string>& words);
    void submitCommand(const std::vector<std::string>& words);
    // Says who the player is at the board in use, or how to name themself there.
    void sayWhoYouAre();
    void roundHandedOver(const RoundRecord& round);
    // Submits a run code; `what` names the run in the lines ("round 3", "your new best").
    void submitCode(const std::string& code, const std::string& what, const std::string& refusedPrefix);
    // Where commands wait for their work, waits for the answers now.
    void waitIfHeadless();
    void say(const std::string& line);

    Sandbox& sandbox_;
    BoardClient client_;
    HistoryDb* history_;
    HistoryWriter* writer_;
    host::CommandOwner commands_;  // last: the commands go before what they use
};

}  // namespace sandbox
