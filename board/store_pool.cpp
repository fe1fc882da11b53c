#include "store_pool.h"

#include "assertion.h"

namespace board {

StorePool::StorePool(std::vector<std::unique_ptr<BoardStore>> stores) : stores_(std::move(stores)) {
    checkInvariant(!stores_.empty(), "a board has at least one store");
    for (std::size_t i = 0; i < stores_.size(); ++i) free_.push_back(i);
}

StorePool::Lease StorePool::lease() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !free_.empty(); });
    const std::size_t index = free_.back();
    free_.pop_back();
    return Lease(*this, index);
}

StorePool::Lease::~Lease() {
    if (!pool_) return;
    {
        std::lock_guard lock(pool_->mutex_);
        pool_->free_.push_back(index_);
    }
    pool_->returned_.notify_one();
}

}  // namespace board
