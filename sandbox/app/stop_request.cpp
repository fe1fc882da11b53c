#include "stop_request.h"

#include <csignal>
#include <initializer_list>

namespace freeplay {
namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void onStopSignal(int) { requested = 1; }

}  // namespace

void catchStopRequests() {
#if defined(_WIN32)
    // The C runtime's signals: the handler is set back to the default before it is called.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
#else
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // No SA_RESTART: a read of standard input under way ends, so the line loop sees the stop.
    // SA_RESETHAND: a second signal takes its default course.
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM}) static_cast<void>(sigaction(signal, &action, nullptr));
#endif
}

bool stopRequested() { return requested != 0; }

}  // namespace freeplay
