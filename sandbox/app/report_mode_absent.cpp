// The report's names in a build without cairo (the browser, Windows): --report is refused.
#include "report_mode.h"

namespace freeplay {

bool reportBuilt() { return false; }

std::optional<ReportFailure> drawReport(sandbox::HistoryDb&, std::int64_t, const std::filesystem::path&) {
    return ReportFailure{false, "this build draws no report"};
}

}  // namespace freeplay
