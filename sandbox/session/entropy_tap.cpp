#include "entropy_tap.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#if defined(__linux__)
#include <sys/random.h>
#endif

namespace sandbox::entropy {

namespace {

thread_local int scopeDepth = 0;

struct Tap {
    std::mutex mutex;
    std::vector<std::uint8_t> drawn;
    std::vector<std::uint8_t> fed;
    std::size_t fedNext = 0;
};

Tap& tap() {
    static Tap instance;
    return instance;
}

#if defined(__linux__)
// getentropy() hands out at most this many bytes a call.
constexpr std::size_t maxBytesPerCall = 256;

[[nodiscard]] int fromKernel(std::uint8_t* out, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::getrandom(out + done, length - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<std::size_t>(got);
    }
    return 0;
}
#endif

}  // namespace

bool tapped() {
#if defined(__linux__)
    return true;
#else
    return false;
#endif
}

Scope::Scope() { ++scopeDepth; }
Scope::~Scope() { --scopeDepth; }

std::vector<std::uint8_t> takeDrawn() {
    std::lock_guard lock(tap().mutex);
    return std::exchange(tap().drawn, {});
}

void feed(std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(tap().mutex);
    tap().fed = std::move(bytes);
    tap().fedNext = 0;
}

std::size_t fedLeft() {
    std::lock_guard lock(tap().mutex);
    return tap().fed.size() - tap().fedNext;
}

void stopFeeding() { feed({}); }

}  // namespace sandbox::entropy

#if defined(__linux__)
// Stands in for the C library's getentropy() in the whole process (the program's own definition
// comes first in the dynamic linker's search).
extern "C" int getentropy(void* buffer, std::size_t length) {
    using namespace sandbox::entropy;
    if (length > maxBytesPerCall) {
        errno = EIO;
        return -1;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (scopeDepth == 0) return fromKernel(out, length);
    Tap& t = tap();
    std::lock_guard lock(t.mutex);
    const std::size_t fromFeed = std::min(length, t.fed.size() - t.fedNext);
    std::copy_n(t.fed.begin() + static_cast<std::ptrdiff_t>(t.fedNext), fromFeed, out);
    t.fedNext += fromFeed;
    if (fromFeed < length && fromKernel(out + fromFeed, length - fromFeed) != 0) return -1;
    t.drawn.insert(t.drawn.end(), out, out + length);
    return 0;
}
#endif
