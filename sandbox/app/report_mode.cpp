// The PNG report, drawn with cairo (report/).
#include "report_mode.h"

#include "progress_report.h"

namespace freeplay {

bool reportBuilt() { return true; }

std::optional<ReportFailure> drawReport(sandbox::HistoryDb& history, std::int64_t sessionGapMs,
                                        const std::filesystem::path& path) {
    std::string error;
    switch (sandbox::writeReport(history, sessionGapMs, path, error)) {
        case sandbox::ReportOutcome::Written:
            return std::nullopt;
        case sandbox::ReportOutcome::HistoryUnread:
            return ReportFailure{true, error};
        case sandbox::ReportOutcome::NotWritten:
            break;
    }
    return ReportFailure{false, error};
}

}  // namespace freeplay
