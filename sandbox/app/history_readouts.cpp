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

#include "replacing_file.h"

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

void registerHistoryVariables(sandbox::Sandbox& sandbox) { sandbox::registerSessionGap(sandbox.commandOwner()); }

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
        const sandbox::Read<std::vector<std::string>> lines = sandbox::statsLines(*history, gapMs);
        if (!lines.ok()) return cannotRead(lines.error);
        for (const std::string& line : lines.value) printLine(line);
        const sandbox::Read<std::vector<sandbox::PractiseRow>> next = sandbox::practiseNext(*history, gapMs);
        if (!next.ok()) return cannotRead(next.error);
        for (const sandbox::PractiseRow& row : next.value) printLine(sandbox::practiseLine(row));
    }
    if (options.stats || !options.report.empty()) {
        const sandbox::Read<std::int64_t> undated = sandbox::undatedRounds(*history);
        if (!undated.ok()) return cannotRead(undated.error);
        sayLeftOut(undated.value, path, "ended at no real date (before 1970 or after 9999)");
    }
    if (options.coach) {
        const host::Expected<sandbox::CoachedRound> coached = sandbox::coachRound(*history, *options.coach);
        if (!coached) {
            sayError(coached.error().message);
            return 1;
        }
        for (const std::string& line : sandbox::coachLines(*coached)) printLine(line);
    }
    if (!options.exportCsv.empty()) {
        host::ReplacingFile out;
        host::Expected<> written = out.open(options.exportCsv);
        if (written) {
            const sandbox::Read<std::int64_t> skipped =
                sandbox::exportCsv(*history, [&out](std::string_view text) { out.write(text); });
            if (!skipped.ok()) return cannotRead(skipped.error);
            sayLeftOut(skipped.value, path, "hold values no round can have");
            written = out.commit();
        }
        if (!written) {
            sayError(fmt::format("cannot write {}: {}", options.exportCsv.string(), written.error().message));
            return 1;
        }
    }
    if (!options.report.empty()) {
        if (const host::Expected<> drawn = drawReport(*history, gapMs, options.report); !drawn) {
            sayError(drawn.error().message);
            return 1;
        }
    }
    return 0;
}

}  // namespace freeplay
