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

void lowerThisThreadsPriority(WorkerPriority priority) {
#if defined(_WIN32)
    static_cast<void>(priority);  // both one step below normal: Windows' scheduler starves a lower one
    const int wanted = THREAD_PRIORITY_BELOW_NORMAL;
    const int now = GetThreadPriority(GetCurrentThread());
    if (now != THREAD_PRIORITY_ERROR_RETURN && now > wanted) SetThreadPriority(GetCurrentThread(), wanted);
#elif defined(__linux__)
    // Linux keeps a niceness per thread; the process's is the one its first thread has.
    constexpr int mostNiceness = 19;
    errno = 0;
    const int process = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (errno != 0) return;
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno != 0) return;
    const int steps = priority == WorkerPriority::Lowered ? loweredNicenessSteps : backgroundNicenessSteps;
    const int wanted = std::min(process + steps, mostNiceness);
    if (now < wanted) static_cast<void>(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), wanted));
#else
    static_cast<void>(priority);
#endif
}

}  // namespace sandbox
