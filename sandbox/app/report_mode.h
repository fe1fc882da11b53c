// The PNG report (--report), where the build draws one. A build without cairo (the browser) has
// the same names from report_mode_absent.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sandbox {
class HistoryDb;
}

namespace freeplay {

// Whether this build can draw the report. Without it, --report is refused before anything is read
// or written.
bool reportBuilt();

// Why the report was not drawn.
struct ReportFailure {
    bool historyUnread = false;  // the history could not be read; else the file could not be written
    std::string reason;
};

// Draws the history's charts into the PNG file at `path`, put in place whole. Call only where
// reportBuilt().
[[nodiscard]] std::optional<ReportFailure> drawReport(sandbox::HistoryDb& history, std::int64_t sessionGapMs,
                                                      const std::filesystem::path& path);

}  // namespace freeplay
