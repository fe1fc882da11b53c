#include "known_keys.h"

namespace board {

std::optional<BoardStore::KeyOwner> KnownKeys::find(const std::string& keyHash) const {
    std::lock_guard lock(mutex_);
    const auto found = owners_.find(keyHash);
    if (found == owners_.end()) return std::nullopt;
    return found->second;
}

void KnownKeys::keep(const BoardStore::KeyOwner& owner) {
    std::lock_guard lock(mutex_);
    if (owners_.size() >= most_) owners_.clear();
    owners_[owner.keyHash] = owner;
}

}  // namespace board
