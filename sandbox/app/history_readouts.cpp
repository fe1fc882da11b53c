// The read-outs: --stats, --export-csv and --report.
#include "round_history.h"

#include "history_db.h"
#include "history_stats.h"
#include "options.h"
#include "print_line.h"
#include "progress_report.h"
#include "sandbox.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace freeplay {

void registerHistoryVariables(sandbox::Sandbox& sandbox) { sandbox::registerSessionGap(sandbox.commands()); }

int readHistory(sandbox::Sandbox& sandbox, const Options& options) {
    // The configuration file's session gap counts; its plugin lines are skipped unseen.
    sandbox.loadConfig();
    const std::filesystem::path path = historyPath(options);
    if (path.empty()) {
        std::fprintf(stderr, "freeplay: %s: name one with --history\n", noDefaultHistory);
        return 1;
    }
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) {
        std::fprintf(stderr, "freeplay: there is no history at %s yet: no round has been recorded there\n",
                     path.string().c_str());
        return 1;
    }
    const std::unique_ptr<sandbox::HistoryDb> history = sandbox::HistoryDb::openForReading(path, printLine);
    if (!history) return 1;
    const std::int64_t gapMs = sandbox::sessionGapMs(sandbox.host().console());
    if (options.stats) {
        for (const std::string& line : sandbox::statsLines(*history, gapMs)) printLine(line);
    }
    if (!options.exportCsv.empty()) {
        std::ofstream out(options.exportCsv, std::ios::binary);
        if (!out || !sandbox::exportCsv(*history, out)) {
            std::fprintf(stderr, "freeplay: cannot write %s\n", options.exportCsv.string().c_str());
            return 1;
        }
    }
    if (!options.report.empty()) {
        std::string error;
        if (!sandbox::writeReport(*history, gapMs, options.report, error)) {
            std::fprintf(stderr, "freeplay: cannot write the report %s: %s\n", options.report.string().c_str(),
                         error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace freeplay
