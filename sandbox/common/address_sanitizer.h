// Whether this build is instrumented by AddressSanitizer, which reserves terabytes of address
// space for its shadow memory at start: a process of such a build cannot be held to a bound on
// its address space (RLIMIT_AS, `ulimit -v`), so the bounds that use one are left off in it.
#pragma once

namespace sandbox {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool builtWithAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool builtWithAddressSanitizer = true;
#else
inline constexpr bool builtWithAddressSanitizer = false;
#endif
#else
inline constexpr bool builtWithAddressSanitizer = false;
#endif

}  // namespace sandbox
