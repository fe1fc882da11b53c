// The PNG report (--report), where the build draws one. A build without cairo (the browser) has
// the same names from report_mode_absent.cpp.
#pragma once

#include "failure.h"

#include <cstdint>
#include <filesystem>

namespace sandbox {
class HistoryDb;
}

namespace freeplay {

// Whether this build can draw the report. Without it, --report is refused before anything is read
// or written.
bool reportBuilt();

// Draws the history's charts into the PNG file at `path`, put in place whole, or fails with the
// line to show: the history cannot be read, or the file cannot be written. Call only where
// reportBuilt().
[[nodiscard]] host::Expected<> drawReport(sandbox::HistoryDb& history, std::int64_t sessionGapMs,
                                          const std::filesystem::path& path);

}  // namespace freeplay
