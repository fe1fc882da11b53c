#include "worker_priority.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#endif

namespace sandbox {

void lowerThisThreadsPriority() {
#if defined(_WIN32)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(__linux__)
    // Linux keeps a niceness per thread; the process's is the one its first thread has.
    constexpr int mostNiceness = 19;
    errno = 0;
    const int process = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (errno != 0) return;
    // Lowering one's own priority is always allowed; a failure leaves the thread as it was.
    static_cast<void>(
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), std::min(process + workerNicenessSteps, mostNiceness)));
#endif
}

}  // namespace sandbox
