// --par, --compute-par and --play-par: the pack's par printed, searched again, played.
#pragma once

namespace sandbox {
class Sandbox;
}

namespace freeplay {

// Prints each pack round's stored par, one line a row. Needs no plugin. Returns the exit status.
[[nodiscard]] int printPackPars();

// Searches every pack round's par again (seconds) and prints the text par_data.txt must hold,
// with progress on standard error. Needs no plugin. Returns the exit status.
[[nodiscard]] int computePackPars();

// Plays pack rounds 1 to `lastRow` by their stored par inputs through the loaded plugin, printing
// each; every round must end on its par tick (exit status 1 when one does not). Call it on a
// sandbox without a configuration file, so the plugin runs at its defaults.
[[nodiscard]] int playPackPars(sandbox::Sandbox& sandbox, int lastRow);

}  // namespace freeplay
