// What a board answers, read from its JSON (docs/board.md lists the API): each reader takes the
// answer as the transport handed it over and gives the values, or the one line that says why
// there are none (no answer, the board's own refusal, an answer that is not JSON or lacks a
// field), naming the board.
//
// Index
//   Registration     POST /api/players: the name as the board keeps it, and its key
//   VerifiedRun      POST /api/runs: the run as the board listed it, with its rank
//   PackBoard        GET /api/boards/pack: each row's top, the pack's sums
//   PlayerBests      GET /api/players/NAME: the player's best per row and difficulty
//   readRunCode      GET /api/runs/ID: the run's code
#pragma once

#include "board_transport.h"

#include "failure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sandbox {

struct Registration {
    std::string name;
    std::string key;
};

struct ListedRun {
    std::int64_t id = 0;
    int row = 0;
    int difficulty = 0;
    int ticks = 0;
    std::string seconds;  // as the board writes the time
    int rank = 0;
};

// One line of a row's top.
struct TopRun {
    int rank = 0;
    std::string name;
    std::int64_t run = 0;  // the run's ID, whose code GET /api/runs/ID gives
    int ticks = 0;
    std::string seconds;
};

struct BoardRow {
    int row = 0;
    std::vector<TopRun> top;
};

// A player's sum of bests over every row.
struct PackSum {
    int rank = 0;
    std::string name;
    std::int64_t ticks = 0;
    std::string seconds;
};

struct PackBoard {
    int difficulty = 0;
    std::vector<BoardRow> rows;
    std::vector<PackSum> pack;
};

struct PlayerBest {
    int row = 0;
    int difficulty = 0;
    std::int64_t run = 0;
    int ticks = 0;
    std::string seconds;
    int rank = 0;
};

struct PlayerBests {
    std::string name;
    std::vector<PlayerBest> bests;
};

// Each reads the answer of the board at `board` (its address as given, for the lines).
[[nodiscard]] host::Expected<Registration> readRegistration(const std::string& board,
                                                            const host::Expected<BoardAnswer>& answer);
[[nodiscard]] host::Expected<ListedRun> readListedRun(const std::string& board,
                                                      const host::Expected<BoardAnswer>& answer);
[[nodiscard]] host::Expected<PackBoard> readPackBoard(const std::string& board,
                                                      const host::Expected<BoardAnswer>& answer);
[[nodiscard]] host::Expected<PlayerBests> readPlayerBests(const std::string& board,
                                                          const host::Expected<BoardAnswer>& answer);
[[nodiscard]] host::Expected<std::string> readRunCode(const std::string& board,
                                                      const host::Expected<BoardAnswer>& answer);

}  // namespace sandbox
