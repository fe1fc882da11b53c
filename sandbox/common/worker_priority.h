// The scheduling priority of the sandbox's own worker threads (plans, the history's writer).
#pragma once

namespace sandbox {

// Niceness a worker thread runs at above the process's own (Linux); Windows has one step below
// normal for it.
inline constexpr int workerNicenessSteps = 10;

// Call first thing on a worker thread whose work is never waited for on a frame: on a busy
// processor the game thread and the display's drawing then come first, so a plan being made does
// not stretch the frames drawn meanwhile. Does nothing where the platform offers no such setting;
// never call it on the game thread.
void lowerThisThreadsPriority();

}  // namespace sandbox
