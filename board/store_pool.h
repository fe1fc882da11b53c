// The board's connections to its storage, each used by one request at a time: a request leases
// one, waiting where all are in use, and gives it back as the lease ends. PostgreSQL is given
// several, so that requests' statements and commits overlap (its commits then share their
// flushes); SQLite one, its single writer.
#pragma once

#include "board_store.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace board {

class StorePool {
public:
    explicit StorePool(std::vector<std::unique_ptr<BoardStore>> stores);

    class Lease {
    public:
        Lease(StorePool& pool, std::size_t index) : pool_(&pool), index_(index) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease(Lease&& other) noexcept : pool_(std::exchange(other.pool_, nullptr)), index_(other.index_) {}
        Lease& operator=(Lease&&) = delete;

        BoardStore& operator*() const { return *pool_->stores_[index_]; }
        BoardStore* operator->() const { return pool_->stores_[index_].get(); }

    private:
        StorePool* pool_;
        std::size_t index_;
    };
    // A store no other request is using.
    [[nodiscard]] Lease lease();

private:
    std::vector<std::unique_ptr<BoardStore>> stores_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::size_t> free_;
};

}  // namespace board
