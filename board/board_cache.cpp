#include "board_cache.h"

namespace board {

std::optional<std::string> BoardCache::find(int difficulty, const std::string& mark) const {
    const auto found = kept_.find(difficulty);
    if (found == kept_.end() || found->second.mark != mark) return std::nullopt;
    return found->second.body;
}

void BoardCache::keep(int difficulty, std::string mark, std::string body) {
    kept_[difficulty] = Kept{std::move(mark), std::move(body)};
}

}  // namespace board
