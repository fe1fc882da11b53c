// The scheduling priority of the sandbox's own worker threads (plans, the history's writer, the
// window's readers).
#pragma once

namespace sandbox {

// How far below the game thread a worker runs. A thread's priority is only ever lowered: an
// ordinary user may not raise it again.
enum class WorkerPriority {
    // Below the game thread, but with a share of a busy processor: for work the game thread waits
    // for at some point (a headless run's plans at their take-up tick, the history's writer at
    // exit). 10 niceness steps on Linux, one step below normal on Windows.
    Lowered,
    // Only when the processor has nothing else to run: for work no one ever waits for on a frame
    // (a window's plans and its readers), so that the display's own threads, which draw the
    // picture as it is swapped in, never wait for it. Linux's idle scheduling class, the lowest
    // thread priority on Windows. Under a load that fills every core such work may take very
    // long: never use it for work that must end.
    Idle
};

// Niceness a Lowered worker runs at above the process's own (Linux).
inline constexpr int workerNicenessSteps = 10;

// Call on the worker thread itself, never on the game thread: lowers its priority to `priority`
// where it is higher. Does nothing where the platform offers no such setting; a refusal leaves
// the thread as it was.
void lowerThisThreadsPriority(WorkerPriority priority);

}  // namespace sandbox
