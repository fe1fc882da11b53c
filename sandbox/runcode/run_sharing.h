// A recorded round shared as a run code: `freeplay --share-run ID` and `--export-run ID FILE`,
// the console's `sandbox_share_run ID` and the Progress window's "Copy code".
#pragma once

#include "history_db.h"
#include "sandbox.h"

#include "command_owner.h"
#include "failure.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace sandbox {

inline constexpr char shareRunCommand[] = "sandbox_share_run";

// Round `id`'s code; or why not: "no round ID in PATH", "round ID cannot be shared: ...".
[[nodiscard]] host::Expected<std::string> shareRun(HistoryDb& history, std::int64_t id);
// Writes round `id`'s code and a line break to `file`, replacing it only once all is written.
[[nodiscard]] host::Expected<> exportRun(HistoryDb& history, std::int64_t id, const std::filesystem::path& file);
// The code a CODE|FILE word stands for: the word itself when it begins as a code does, else the
// text of the file it names (at most longestRunCodeText bytes); or why the file cannot be read.
[[nodiscard]] host::Expected<std::string> runCodeText(const std::string& codeOrFile);

// `sandbox_share_run ID` on the console, while it lives: the code on one line.
class ShareCommand {
public:
    ShareCommand(Sandbox& sandbox, HistoryDb& history);

private:
    Sandbox& sandbox_;
    HistoryDb& history_;
    host::CommandOwner commands_;  // last: the command goes before anything it uses
};

}  // namespace sandbox
