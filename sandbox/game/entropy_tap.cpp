#include "entropy_tap.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#if defined(__linux__)
#include <sys/random.h>
#elif defined(__EMSCRIPTEN__)
#include <cstdio>
#elif defined(_WIN32)
#include "windows_api.h"

#include <atomic>
#include <cstring>
#endif

namespace sandbox::entropy {

namespace {

thread_local int scopeDepth = 0;

struct Tap {
    std::vector<std::uint8_t> drawn;
    std::vector<std::uint8_t> fed;
    std::size_t fedNext = 0;
};

// Each thread's own: a sandbox on a worker (a run's verifier) never hands out or keeps the bytes
// of the sandbox on another thread.
Tap& tap() {
    thread_local Tap instance;
    return instance;
}

#if defined(__linux__) || defined(__EMSCRIPTEN__)
// getentropy() hands out at most this many bytes a call.
constexpr std::size_t maxBytesPerCall = 256;
#endif

#if defined(__linux__)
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
#elif defined(__EMSCRIPTEN__)
// The runtime's own device, which draws from the browser's (or node's) cryptographic source.
[[nodiscard]] int fromKernel(std::uint8_t* out, std::size_t length) {
    static std::FILE* const device = std::fopen("/dev/urandom", "rb");
    return device && std::fread(out, 1, length, device) == length ? 0 : -1;
}
#endif

#if defined(_WIN32)
// Windows' own source, as the C runtime's rand_s draws from it (advapi32's RtlGenRandom).
using GenRandom = BOOLEAN(WINAPI*)(PVOID, ULONG);
std::atomic<GenRandom> systemSource = nullptr;
std::atomic<bool> diverted = false;

[[nodiscard]] int fromKernel(std::uint8_t* out, std::size_t length) {
    const GenRandom source = systemSource.load();
    return source && source(out, static_cast<ULONG>(length)) ? 0 : -1;
}

// What the C runtime's rand_s does once diverted: as getentropy() below, 4 bytes a call.
int __cdecl tappedRandS(unsigned int* value) {
    if (!value) return EINVAL;
    std::uint8_t bytes[sizeof(unsigned int)];
    if (scopeDepth == 0) {
        if (fromKernel(bytes, sizeof bytes) != 0) return ENOMEM;
    } else {
        Tap& t = tap();
        const std::size_t fromFeed = std::min(sizeof bytes, t.fed.size() - t.fedNext);
        std::copy_n(t.fed.begin() + static_cast<std::ptrdiff_t>(t.fedNext), fromFeed, bytes);
        t.fedNext += fromFeed;
        if (fromFeed < sizeof bytes && fromKernel(bytes + fromFeed, sizeof bytes - fromFeed) != 0) return ENOMEM;
        t.drawn.insert(t.drawn.end(), bytes, bytes + sizeof bytes);
    }
    std::memcpy(value, bytes, sizeof bytes);
    return 0;
}

// Makes msvcrt.dll's rand_s jump to tappedRandS, for every module of the process (MinGW's C
// runtime finds it by name and calls it through a pointer, so no import of a library's can be
// pointed elsewhere): the first 12 bytes of its code become "mov rax, tappedRandS; jmp rax".
bool divertRandS() {
    const HMODULE runtime = ::GetModuleHandleW(L"msvcrt.dll");
    const HMODULE advapi = ::LoadLibraryW(L"advapi32.dll");
    if (!runtime || !advapi) return false;
    FARPROC target = ::GetProcAddress(runtime, "rand_s");
    FARPROC source = ::GetProcAddress(advapi, "SystemFunction036");
    if (!target || !source) return false;
    systemSource = reinterpret_cast<GenRandom>(reinterpret_cast<void*>(source));
    std::uint8_t jump[12] = {0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xE0};
    const auto address = reinterpret_cast<std::uintptr_t>(&tappedRandS);
    std::memcpy(jump + 2, &address, sizeof address);
    void* code = reinterpret_cast<void*>(target);
    DWORD was = 0;
    if (!::VirtualProtect(code, sizeof jump, PAGE_EXECUTE_READWRITE, &was)) return false;
    std::memcpy(code, jump, sizeof jump);
    DWORD ignored = 0;
    ::VirtualProtect(code, sizeof jump, was, &ignored);
    ::FlushInstructionCache(::GetCurrentProcess(), code, sizeof jump);
    return true;
}
#endif

}  // namespace

bool tapped() {
#if defined(__linux__) || defined(__EMSCRIPTEN__)
    return true;
#elif defined(_WIN32)
    return diverted.load();
#else
    return false;
#endif
}

#if defined(_WIN32)
bool tapPluginSource() {
    static std::mutex once;
    std::lock_guard lock(once);
    if (!diverted) diverted = divertRandS();
    return diverted;
}
#else
bool tapPluginSource() { return tapped(); }
#endif

Scope::Scope() { ++scopeDepth; }
Scope::~Scope() { --scopeDepth; }

std::vector<std::uint8_t> takeDrawn() { return std::exchange(tap().drawn, {}); }

void feed(std::vector<std::uint8_t> bytes) {
    tap().fed = std::move(bytes);
    tap().fedNext = 0;
}

std::size_t fedLeft() { return tap().fed.size() - tap().fedNext; }

void stopFeeding() { feed({}); }

}  // namespace sandbox::entropy

#if defined(__linux__) || defined(__EMSCRIPTEN__)
// Stands in for the C library's getentropy() in the whole process (on Linux the program's own
// definition comes first in the dynamic linker's search; in the browser build, linked statically,
// it takes the place of the runtime's).
extern "C" int getentropy(void* buffer, std::size_t length) {
    using namespace sandbox::entropy;
    if (length > maxBytesPerCall) {
        errno = EIO;
        return -1;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (scopeDepth == 0) return fromKernel(out, length);
    Tap& t = tap();
    const std::size_t fromFeed = std::min(length, t.fed.size() - t.fedNext);
    std::copy_n(t.fed.begin() + static_cast<std::ptrdiff_t>(t.fedNext), fromFeed, out);
    t.fedNext += fromFeed;
    if (fromFeed < length && fromKernel(out + fromFeed, length - fromFeed) != 0) return -1;
    t.drawn.insert(t.drawn.end(), out, out + length);
    return 0;
}
#endif
