// The round history's read-outs (--stats, --export-csv, --report, --coach), which read it without
// the plugin, and the history's console variables.
#pragma once

namespace sandbox {
class Sandbox;
}  // namespace sandbox

namespace freeplay {

struct Options;

// Registers the history's console variables (the practice-session gap). Call it before the
// configuration file is read, so their saved values are taken.
void registerHistoryVariables(sandbox::Sandbox& sandbox);

// --stats, --export-csv, --report and --coach: reads the history and writes what was asked,
// without the plugin. Returns the exit status.
[[nodiscard]] int readHistory(sandbox::Sandbox& sandbox, const Options& options);

}  // namespace freeplay
