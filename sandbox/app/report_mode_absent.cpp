// The report's names in a build without cairo (the browser, Windows): --report is refused.
#include "report_mode.h"

#include "path_text.h"

#include <fmt/format.h>

namespace freeplay {

bool reportBuilt() { return false; }

host::Expected<> drawReport(sandbox::HistoryDb&, std::int64_t, const std::filesystem::path& path) {
    return host::failure(
        fmt::format("cannot write the report {}: this build draws no report", sandbox::utf8Text(path)));
}

}  // namespace freeplay
