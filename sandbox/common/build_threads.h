// Whether this build runs work on threads of its own (QUELMARA_THREADS, set by CMake).
#pragma once

namespace sandbox {

// False in the browser build, which has no threads: the history's writer and the Progress
// window's reader then do their work on the thread that calls them. Choose only where work runs
// with it, never what the work is.
inline constexpr bool buildHasThreads = QUELMARA_THREADS != 0;

}  // namespace sandbox
