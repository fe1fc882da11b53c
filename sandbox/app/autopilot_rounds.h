// --autopilot --rounds N: the simulated player plays N rounds, one line per round.
#pragma once

namespace sandbox {
class Sandbox;
}

namespace freeplay {

// Starts the training with the autopilot steering and plays until `rounds` rounds have ended,
// printing each. Call it with the plugin loaded and the configuration read. Returns the exit
// status: 1 when the autopilot cannot finish a round.
[[nodiscard]] int playAutopilotRounds(sandbox::Sandbox& sandbox, int rounds);

}  // namespace freeplay
