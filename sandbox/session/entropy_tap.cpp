#include "entropy_tap.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#if defined(__linux__)
#include <sys/random.h>
#elif defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string_view>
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

#if defined(_WIN32)
using RandS = int(__cdecl*)(unsigned int*);
// The C runtime's own rand_s, as the first tapped library's import found it.
std::atomic<RandS> realRandS = nullptr;

// What a tapped library's rand_s calls reach: as getentropy() below, 4 bytes a call.
int __cdecl tappedRandS(unsigned int* value) {
    const RandS real = realRandS.load();
    if (scopeDepth == 0 || !value) return real(value);
    std::uint8_t bytes[sizeof(unsigned int)];
    Tap& t = tap();
    std::lock_guard lock(t.mutex);
    const std::size_t fromFeed = std::min(sizeof bytes, t.fed.size() - t.fedNext);
    std::copy_n(t.fed.begin() + static_cast<std::ptrdiff_t>(t.fedNext), fromFeed, bytes);
    t.fedNext += fromFeed;
    if (fromFeed < sizeof bytes) {
        unsigned int drawn = 0;
        if (const int failed = real(&drawn); failed != 0) return failed;
        std::memcpy(bytes + fromFeed, &drawn, sizeof bytes - fromFeed);
    }
    t.drawn.insert(t.drawn.end(), bytes, bytes + sizeof bytes);
    std::memcpy(value, bytes, sizeof bytes);
    return 0;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&lower](char x, char y) { return lower(x) == lower(y); });
}

// The import address table slot through which MODULE calls msvcrt.dll's rand_s, if it has one.
void** randSImportSlot(HMODULE module) {
    auto* base = reinterpret_cast<std::uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name != 0;
         ++entry) {
        if (!sameNameIgnoringCase(reinterpret_cast<const char*>(base + entry->Name), "msvcrt.dll")) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::string_view(reinterpret_cast<const char*>(byName->Name)) == "rand_s") {
                return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
    }
    return nullptr;
}
#endif

}  // namespace

bool tapped() {
#if defined(__linux__)
    return true;
#elif defined(_WIN32)
    return realRandS.load() != nullptr;
#else
    return false;
#endif
}

#if defined(_WIN32)
bool tapLibrary(const std::filesystem::path& library) {
    const HMODULE module = ::GetModuleHandleW(library.wstring().c_str());
    if (!module) return false;
    void** slot = randSImportSlot(module);
    if (!slot) return false;
    auto* const tap = reinterpret_cast<void*>(&tappedRandS);
    if (*slot == tap) return true;
    RandS expected = nullptr;
    realRandS.compare_exchange_strong(expected, reinterpret_cast<RandS>(*slot));
    DWORD was = 0;
    if (!::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was)) return false;
    *slot = tap;
    DWORD ignored = 0;
    ::VirtualProtect(slot, sizeof *slot, was, &ignored);
    return true;
}
#else
bool tapLibrary(const std::filesystem::path&) { return tapped(); }
#endif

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
