// `freeplay --report FILE.png`: the Progress window's charts and session summary drawn
// headless into a PNG, with cairo.
#pragma once

#include "history_db.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace sandbox {

// Draws the report; false with the reason when the file cannot be written.
[[nodiscard]] bool writeReport(HistoryDb& history, std::int64_t sessionGapMs, const std::filesystem::path& path,
                               std::string& error);

}  // namespace sandbox
