// The scheduling priority of the sandbox's own worker threads (plans, the history's writer, the
// window's readers).
#pragma once

namespace sandbox {

// How far below the game thread a worker runs. A thread's priority is only ever lowered: an
// ordinary user may not raise it again. No worker ever runs only on an idle processor: on a
// machine whose every core is busy (a game, a browser, a build), such work would never come.
enum class WorkerPriority {
    // Well below the game thread, with a small share of a busy processor: for work the game
    // thread waits for at some point, and so does not compete with (a headless run's plans at
    // their take-up tick, the history's writer at exit). 10 niceness steps on Linux, one step
    // below normal on Windows.
    Lowered,
    // Below the game thread and the display's own threads, which draw the picture as it is
    // swapped in, but with a fair share of a busy processor: for work no frame ever waits for,
    // whose result is still wanted soon (a window's plans, the ghost's and the Progress window's
    // readers, a round's coaching). 4 niceness steps on Linux (some 40 % of a normal thread's
    // share of a core), one step below normal on Windows.
    Background
};

// Niceness a worker runs at above the process's own (Linux), for each priority.
inline constexpr int loweredNicenessSteps = 10;
inline constexpr int backgroundNicenessSteps = 4;

// Call on the worker thread itself, never on the game thread: lowers its priority to `priority`
// where it is higher. Does nothing where the platform offers no such setting; a refusal leaves
// the thread as it was.
void lowerThisThreadsPriority(WorkerPriority priority);

}  // namespace sandbox
