#include "worker_priority.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#endif

namespace sandbox {

void lowerThisThreadsPriority(WorkerPriority priority) {
#if defined(_WIN32)
    const int wanted = priority == WorkerPriority::Idle ? THREAD_PRIORITY_LOWEST : THREAD_PRIORITY_BELOW_NORMAL;
    const int now = GetThreadPriority(GetCurrentThread());
    if (now != THREAD_PRIORITY_ERROR_RETURN && now > wanted) SetThreadPriority(GetCurrentThread(), wanted);
#elif defined(__linux__)
    if (priority == WorkerPriority::Idle) {
        // The idle class runs a thread only on a core nothing else wants; entering it is always
        // allowed.
        const sched_param none{};
        static_cast<void>(pthread_setschedparam(pthread_self(), SCHED_IDLE, &none));
        return;
    }
    // Linux keeps a niceness per thread; the process's is the one its first thread has.
    constexpr int mostNiceness = 19;
    errno = 0;
    const int process = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (errno != 0) return;
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno != 0) return;
    const int wanted = std::min(process + workerNicenessSteps, mostNiceness);
    if (now < wanted) static_cast<void>(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), wanted));
#else
    static_cast<void>(priority);
#endif
}

}  // namespace sandbox
