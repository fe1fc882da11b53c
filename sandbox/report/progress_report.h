// `freeplay --report FILE.png`: the Progress window's charts and session summary drawn
// headless into a PNG, with cairo.
#pragma once

#include "failure.h"
#include "history_db.h"

#include <cstdint>
#include <filesystem>

namespace sandbox {

// Draws the report and puts it in place of the file at `path` whole (host::replaceFile). Fails,
// with the line to show, when the history cannot be read (a damaged file: nothing is written) or
// the file cannot be written (an old one is left whole).
[[nodiscard]] host::Expected<> writeReport(HistoryDb& history, std::int64_t sessionGapMs,
                                           const std::filesystem::path& path);

}  // namespace sandbox
