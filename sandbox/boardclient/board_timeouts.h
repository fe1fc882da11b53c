// How long a transport waits for a board before it gives a request up as failed: a board that
// does not take the connection soon is taken to be away, and one that took it gets time enough to
// verify a run (the server's own bound on that is 10 s) and answer.
#pragma once

#include <chrono>

namespace sandbox {

inline constexpr std::chrono::milliseconds boardConnectTimeout{3000};
inline constexpr std::chrono::milliseconds boardAnswerTimeout{15000};
// Where a transport has one bound for the whole request (the browser's fetch): both together.
inline constexpr std::chrono::milliseconds boardRequestTimeout = boardConnectTimeout + boardAnswerTimeout;

}  // namespace sandbox
