// The players whose keys this server has already looked up, by their keys' hashes: a key never
// changes and a player is never removed, so a submission need not ask the storage again. Bounded:
// past `most` entries it starts afresh. Safe to use from any thread.
#pragma once

#include "board_store.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace board {

class KnownKeys {
public:
    explicit KnownKeys(std::size_t most) : most_(most) {}

    [[nodiscard]] std::optional<BoardStore::KeyOwner> find(const std::string& keyHash) const;
    void keep(const BoardStore::KeyOwner& owner);

private:
    std::size_t most_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, BoardStore::KeyOwner> owners_;
};

}  // namespace board
