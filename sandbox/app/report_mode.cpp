// The PNG report, drawn with cairo (report/).
#include "report_mode.h"

#include "progress_report.h"

namespace freeplay {

bool reportBuilt() { return true; }

host::Expected<> drawReport(sandbox::HistoryDb& history, std::int64_t sessionGapMs, const std::filesystem::path& path) {
    return sandbox::writeReport(history, sessionGapMs, path);
}

}  // namespace freeplay
