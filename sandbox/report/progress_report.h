// `freeplay --report FILE.png`: the Progress window's charts and session summary drawn
// headless into a PNG, with cairo.
#pragma once

#include "history_db.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace sandbox {

enum class ReportOutcome {
    Written,
    HistoryUnread,  // the history could not be read (a damaged file): nothing was written
    NotWritten      // the file could not be written: an old one is left whole
};

// Draws the report and puts it in place of the file at `path` whole (host::replaceFile); the
// reason goes to `error` unless it was written.
[[nodiscard]] ReportOutcome writeReport(HistoryDb& history, std::int64_t sessionGapMs,
                                        const std::filesystem::path& path, std::string& error);

}  // namespace sandbox
