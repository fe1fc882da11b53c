// Failures the program recovers from: bad outside input, files, databases. A function that can
// fail that way returns an Expected; its caller passes the Failure up, unchanged or with more
// said, to the edge (the console, the window, main), which shows its message once.
//
// Index
//   Failure    what went wrong, as the one line a user is shown
//   Expected   a value, or the Failure that kept it from being made
//   failure    the failure side of an Expected, from its message
#pragma once

#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace host {

struct Failure {
    std::string message;
};

template <class T = void>
using Expected = tl::expected<T, Failure>;

// return host::failure("no such file");
[[nodiscard]] inline tl::unexpected<Failure> failure(std::string message) {
    return tl::unexpected<Failure>(Failure{std::move(message)});
}

}  // namespace host
