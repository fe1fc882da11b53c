// What every replay of a round through the plugin shares: a playback of a recorded round
// (playback_command.h) and the proof of a run's code (run_verifier.h in runcode/).
#pragma once

namespace sandbox {

// Best times no round can beat, so that the rounds won on the way to the replayed one set none.
inline constexpr char unbeatableBestTimes[] = "0,0,0,0,0,0,0,0,0,0,";

// The ticks past the recorded or claimed end a replayed round is played for before it counts as
// never ending.
inline constexpr int replayGraceTicks = 2;

}  // namespace sandbox
