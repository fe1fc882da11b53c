// A request from outside to stop a headless run (SIGTERM, SIGINT, Ctrl-C): the run ends as the
// window does when it is closed, the rounds played recorded and the settings saved, instead of
// dying where it stands.
#pragma once

namespace freeplay {

// From now on the first SIGTERM or SIGINT asks the run to stop; a second one ends the program at
// once (for a run whose exit cannot finish, a history held locked, say).
void catchStopRequests();

// Whether a stop was asked for. A blocking read of standard input ends when one comes.
[[nodiscard]] bool stopRequested();

}  // namespace freeplay
