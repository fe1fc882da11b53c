// The operating system's random source as the plugin sees it, tapped by the sandbox.
//
// The plugin draws its random orientations through std::random_device("getentropy"), which the
// C++ library turns into calls of getentropy(), as the browser build's does for its
// std::random_device. freeplay defines getentropy itself (Linux, the browser), so those calls
// land here. On Windows, MinGW's C++ library (linked into the plugin library) draws
// through the C runtime's rand_s, which tapPluginSource diverts here. While a Scope is open on
// the calling thread, the bytes handed out are kept (takeDrawn) or, once fed, come from the fed
// bytes instead; outside a Scope calls go straight to the system's source. What is kept and fed
// is the calling thread's own, so sandboxes on two threads (the player's and a run's verifier on
// a worker) never take each other's bytes. A round's set-up can thus be made again with the very
// numbers it drew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sandbox::entropy {

// Whether this build stands in for the source: Linux and the browser always; Windows once
// tapPluginSource has diverted rand_s; false elsewhere.
bool tapped();

// Call after loading the plugin, before its code draws: on Windows, diverts the C runtime's
// rand_s to the tap for the whole process (once; later calls only say whether it was done);
// elsewhere nothing. False where it cannot (the plugin's draws then cannot be kept or fed).
bool tapPluginSource();

// Open around plugin code on the sandbox's thread: its draws are kept or fed. Nests.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// The bytes handed out inside this thread's Scopes since the last call, in order; clears them.
std::vector<std::uint8_t> takeDrawn();
// The next draws inside this thread's Scopes come from these bytes (and are kept as well); once
// they run out, from the kernel again.
void feed(std::vector<std::uint8_t> bytes);
// Fed bytes not handed out yet.
std::size_t fedLeft();
// Drops any fed bytes that are left.
void stopFeeding();

}  // namespace sandbox::entropy
