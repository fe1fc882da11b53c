// A history that keeps only its newest entries: at most a number of them and of bytes in all, so
// that a long session or a flood of lines cannot grow it without end.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace host {

// The bytes an entry counts for; overloads for other entry types sit beside those types.
inline std::size_t historyBytes(const std::string& entry) { return entry.size(); }

template <typename Entry>
class BoundedHistory {
public:
    using const_iterator = typename std::deque<Entry>::const_iterator;

    BoundedHistory(std::size_t maxEntries, std::size_t maxBytes) : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

    // Adds an entry, forgetting the oldest ones until both limits hold again. The newest entry
    // always stays, even when it alone is over the byte limit.
    void push(Entry entry) {
        ++pushed_;
        bytes_ += historyBytes(entry);
        entries_.push_back(std::move(entry));
        while (entries_.size() > 1 && (entries_.size() > maxEntries_ || bytes_ > maxBytes_)) {
            bytes_ -= historyBytes(entries_.front());
            entries_.pop_front();
        }
    }

    std::size_t size() const { return entries_.size(); }
    // Every entry ever pushed, the forgotten ones too: changes with each push, even once full.
    std::size_t pushed() const { return pushed_; }
    bool empty() const { return entries_.empty(); }
    const Entry& front() const { return entries_.front(); }
    const Entry& back() const { return entries_.back(); }
    const Entry& operator[](std::size_t i) const { return entries_[i]; }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    std::size_t maxEntries_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    std::size_t pushed_ = 0;
    std::deque<Entry> entries_;
};

}  // namespace host
