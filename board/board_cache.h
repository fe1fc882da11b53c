// The pack's boards as last answered, one body per difficulty, each with the store's change mark
// (BoardStore::changeMark) it was made at: while the mark is the same, nothing on the board has
// changed and the body is answered again without a query. Used under the API's store lock.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace board {

class BoardCache {
public:
    // The body kept for the difficulty, where it was made at this mark.
    [[nodiscard]] std::optional<std::string> find(int difficulty, const std::string& mark) const;
    void keep(int difficulty, std::string mark, std::string body);

private:
    struct Kept {
        std::string mark;
        std::string body;
    };
    std::map<int, Kept> kept_;  // a difficulty is one byte: 256 bodies at most
};

}  // namespace board
