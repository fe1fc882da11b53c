// Where the board keeps its players and runs, behind one interface: SQLite for one machine
// (sqlite_store.h), PostgreSQL for many servers sharing one database (postgres_store.h). Every
// value reaches either only as a prepared statement's parameter. A store is used by one thread at
// a time (the API leases it from its StorePool).
#pragma once

#include "failure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace board {

// The rows of the built-in pack, numbered as run codes number them.
inline constexpr int firstPackRow = 1;
inline constexpr int packRows = 10;
// How many players each of a board's rows lists.
inline constexpr int boardTop = 20;

struct NewRun {
    std::int64_t player = 0;
    int mode = 0;
    int packRow = 0;
    int difficulty = 0;
    int ticks = 0;
    std::string code;
};

// A player's best run in a row, as a board lists it.
struct BoardEntry {
    std::string name;
    std::int64_t run = 0;
    int ticks = 0;
};

struct PackTotal {
    std::string name;
    std::int64_t ticks = 0;
};

// A player's best in one row of one difficulty, with its rank there.
struct PlayerBest {
    int packRow = 0;
    int difficulty = 0;
    std::int64_t run = 0;
    int ticks = 0;
    int rank = 0;
};

class BoardStore {
public:
    virtual ~BoardStore() = default;

    // Adds a player; nullopt where the name is taken (in any case).
    [[nodiscard]] virtual host::Expected<std::optional<std::int64_t>> addPlayer(const std::string& name,
                                                                                const std::string& nameKey,
                                                                                const std::string& keyHash) = 0;
    // The player whose key has the hash, with the stored hash to compare; nullopt where none.
    struct KeyOwner {
        std::int64_t id = 0;
        std::string name;
        std::string keyHash;
    };
    [[nodiscard]] virtual host::Expected<std::optional<KeyOwner>> playerByKeyHash(const std::string& keyHash) = 0;
    [[nodiscard]] virtual host::Expected<std::optional<std::int64_t>> playerByName(const std::string& nameKey,
                                                                                   std::string& name) = 0;
    [[nodiscard]] virtual host::Expected<std::int64_t> addRun(const NewRun& run) = 0;
    // 1 + the players other than `player` whose best in the row is fewer ticks than `ticks`.
    [[nodiscard]] virtual host::Expected<int> rankOf(std::int64_t player, int packRow, int difficulty, int ticks) = 0;
    // Each player's best in the row, best first (ties: the earlier run), at most boardTop.
    [[nodiscard]] virtual host::Expected<std::vector<BoardEntry>> top(int packRow, int difficulty) = 0;
    // The sum of each player's best per row, for players with a run in every row, least first.
    [[nodiscard]] virtual host::Expected<std::vector<PackTotal>> packTotals(int difficulty) = 0;
    [[nodiscard]] virtual host::Expected<std::optional<std::string>> runCode(std::int64_t run) = 0;
    [[nodiscard]] virtual host::Expected<std::vector<PlayerBest>> bestsOf(std::int64_t player) = 0;
    // A mark of what the board holds: two calls give the same mark only where no player or run
    // was added between them, by this server or any other on the same database.
    [[nodiscard]] virtual host::Expected<std::string> changeMark() = 0;

protected:
    // Gives each of the player's bests its rank in its row (rankOf), as bestsOf returns them.
    [[nodiscard]] host::Expected<> rankEach(std::int64_t player, std::vector<PlayerBest>& bests) {
        for (PlayerBest& best : bests) {
            const host::Expected<int> rank = rankOf(player, best.packRow, best.difficulty, best.ticks);
            if (!rank) return tl::unexpected(rank.error());
            best.rank = *rank;
        }
        return {};
    }
};

}  // namespace board
