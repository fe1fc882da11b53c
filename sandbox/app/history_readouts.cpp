// The read-outs: --stats, --export-csv, --report and --coach.
#include "round_history.h"

#include "coach_report.h"
#include "history_db.h"
#include "history_stats.h"
#include "options.h"
#include "practise_next.h"
#include "print_line.h"
#include "report_mode.h"
#include "sandbox.h"

#include "config_file.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace freeplay {

namespace {

// Whether writing `output` would write over the history or one of its companions: the names
// compared once links and ./ forms are resolved, and the files themselves where both exist (a
// hard link).
bool namesTheHistory(const std::filesystem::path& output, const std::filesystem::path& history) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(output, error);
    std::vector<std::filesystem::path> files = {history};
    for (const char* suffix : sandbox::historyCompanionSuffixes) files.push_back(history.string() + suffix);
    for (const std::filesystem::path& companion : files) {
        std::error_code failed;
        if (!error && std::filesystem::weakly_canonical(companion, failed) == resolved && !failed) return true;
        if (std::filesystem::equivalent(output, companion, failed) && !failed) return true;
    }
    return false;
}

void sayError(const std::string& line) { std::fprintf(stderr, "freeplay: %s\n", line.c_str()); }

// Says that `count` rounds were left out of a read-out, and why.
void sayLeftOut(std::int64_t count, const std::filesystem::path& history, const char* why) {
    if (count > 0)
        sayError(fmt::format("{} round{} in {} {}: left out", count, count == 1 ? "" : "s", history.string(), why));
}

}  // namespace

void registerHistoryVariables(sandbox::Sandbox& sandbox) { sandbox::registerSessionGap(sandbox.commands()); }

int readHistory(sandbox::Sandbox& sandbox, const Options& options) {
    if (!options.report.empty() && !reportBuilt()) {
        sayError("this build draws no report (it is built without cairo), so --report is not available");
        return usageErrorStatus;
    }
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
    for (const std::filesystem::path& output : {options.exportCsv, options.report}) {
        if (!output.empty() && namesTheHistory(output, path)) {
            sayError(fmt::format("will not write {}: it is the history {} or a file SQLite keeps beside it",
                                 output.string(), path.string()));
            return 1;
        }
    }
    const std::unique_ptr<sandbox::HistoryDb> history = sandbox::HistoryDb::openForReading(path, printLine);
    if (!history) return 1;
    const auto cannotRead = [&path](const std::string& reason) {
        sayError(fmt::format("cannot read {}: {}", path.string(), reason));
        return 1;
    };
    const std::int64_t gapMs = sandbox::sessionGapMs(sandbox.host().console());
    if (options.stats) {
        const host::Expected<std::vector<std::string>> lines = sandbox::statsLines(*history, gapMs);
        if (!lines) return cannotRead(lines.error().message);
        for (const std::string& line : *lines) printLine(line);
        const host::Expected<std::vector<sandbox::PractiseRow>> next = sandbox::practiseNext(*history, gapMs);
        if (!next) return cannotRead(next.error().message);
        for (const sandbox::PractiseRow& row : *next) printLine(sandbox::practiseLine(row));
    }
    if (options.stats || !options.report.empty()) {
        const host::Expected<std::int64_t> undated = sandbox::undatedRounds(*history);
        if (!undated) return cannotRead(undated.error().message);
        sayLeftOut(*undated, path, "ended at no real date (before 1970 or after 9999)");
    }
    if (options.coach) {
        const auto coached = sandbox::coachRound(*history, *options.coach);
        if (const std::string* why = std::get_if<std::string>(&coached)) {
            sayError(*why);
            return 1;
        }
        for (const std::string& line : sandbox::coachLines(std::get<sandbox::CoachedRound>(coached))) printLine(line);
    }
    if (!options.exportCsv.empty()) {
        host::ReplacingFile out;
        std::optional<std::string> failed = out.open(options.exportCsv);
        if (!failed) {
            const host::Expected<std::int64_t> skipped =
                sandbox::exportCsv(*history, [&out](std::string_view text) { out.write(text); });
            if (!skipped) return cannotRead(skipped.error().message);
            sayLeftOut(*skipped, path, "hold values no round can have");
            failed = out.commit();
        }
        if (failed) {
            sayError(fmt::format("cannot write {}: {}", options.exportCsv.string(), *failed));
            return 1;
        }
    }
    if (!options.report.empty()) {
        if (const std::optional<ReportFailure> failed = drawReport(*history, gapMs, options.report)) {
            if (failed->historyUnread) return cannotRead(failed->reason);
            sayError(fmt::format("cannot write the report {}: {}", options.report.string(), failed->reason));
            return 1;
        }
    }
    return 0;
}

}  // namespace freeplay
