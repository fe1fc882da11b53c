// How often one key or one address may do a thing: a bucket of `perHour` turns per name that
// fills again at that rate. Kept in this server's memory: with several servers, each allows its
// own share.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace board {

class RateLimit {
public:
    explicit RateLimit(double perHour) : perHour_(perHour) {}

    // Takes a turn for `name`; false where its bucket is empty.
    [[nodiscard]] bool take(const std::string& name);

private:
    struct Bucket {
        double turns = 0.0;
        std::chrono::steady_clock::time_point filled;
    };
    // Buckets kept at most; past it, the full ones are forgotten.
    static constexpr std::size_t mostBuckets = 100000;

    double perHour_;
    std::mutex mutex_;
    std::map<std::string, Bucket> buckets_;
};

}  // namespace board
