// The read-outs: --stats, --export-csv, --report, --coach, --share-run and --export-run.
#include "history_readouts.h"

#include "coach_report.h"
#include "history_db.h"
#include "history_stats.h"
#include "options.h"
#include "practise_next.h"
#include "print_line.h"
#include "recording.h"
#include "report_mode.h"
#include "run_sharing.h"
#include "sandbox.h"

#include "path_text.h"
#include "replacing_file.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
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
    for (const char* suffix : sandbox::historyCompanionSuffixes) files.push_back(sandbox::withSuffix(history, suffix));
    for (const std::filesystem::path& companion : files) {
        std::error_code failed;
        if (!error && std::filesystem::weakly_canonical(companion, failed) == resolved && !failed) return true;
        if (std::filesystem::equivalent(output, companion, failed) && !failed) return true;
    }
    return false;
}

constexpr char unsoundWhy[] = "hold values no round can have";

void sayError(const std::string& line) { std::fprintf(stderr, "freeplay: %s\n", line.c_str()); }

// Says that `count` rounds were left out of a read-out, and why.
void sayLeftOut(std::int64_t count, const std::filesystem::path& history, const char* why) {
    if (count > 0)
        sayError(fmt::format("{} round{} in {} {}: left out", count, count == 1 ? "" : "s", sandbox::utf8Text(history),
                             why));
}

// The failure of a read-out whose history could not be read to the end.
tl::unexpected<host::Failure> cannotRead(const std::filesystem::path& history, const host::Failure& why) {
    return host::failure(fmt::format("cannot read {}: {}", sandbox::utf8Text(history), why.message));
}

// The history the options name, once it is found to be there and no output would write over it.
host::Expected<std::filesystem::path> historyToRead(const Options& options) {
    const std::filesystem::path path = historyPath(options);
    if (path.empty()) return host::failure(fmt::format("{}: name one with --history", noDefaultHistory));
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) {
        return host::failure(
            fmt::format("there is no history at {} yet: no round has been recorded there", sandbox::utf8Text(path)));
    }
    for (const std::filesystem::path& output : {options.exportCsv, options.report, options.exportRunFile}) {
        if (!output.empty() && namesTheHistory(output, path)) {
            return host::failure(fmt::format("will not write {}: it is the history {} or a file SQLite keeps beside it",
                                             sandbox::utf8Text(output), sandbox::utf8Text(path)));
        }
    }
    return path;
}

// --stats: the pack rows' and the sessions' lines, then what to practise next.
host::Expected<> printStats(sandbox::HistoryDb& history, std::int64_t gapMs) {
    const host::Expected<std::vector<std::string>> lines = sandbox::statsLines(history, gapMs);
    if (!lines) return cannotRead(history.path(), lines.error());
    for (const std::string& line : *lines) printLine(line);
    const host::Expected<std::vector<sandbox::PractiseRow>> next = sandbox::practiseNext(history, gapMs);
    if (!next) return cannotRead(history.path(), next.error());
    for (const sandbox::PractiseRow& row : *next) printLine(sandbox::practiseLine(row));
    return {};
}

// The rounds that --stats and --report leave out of the sessions.
host::Expected<> sayUndated(sandbox::HistoryDb& history) {
    const host::Expected<std::int64_t> undated = sandbox::undatedRounds(history);
    if (!undated) return cannotRead(history.path(), undated.error());
    sayLeftOut(*undated, history.path(), "ended at no real date (before 1970 or after 9999)");
    return {};
}

// The rows that every read-out leaves out, as no round can hold what they hold (the export says so
// itself, as it counts them).
host::Expected<> sayUnsound(sandbox::HistoryDb& history) {
    const host::Expected<std::int64_t> unsound = sandbox::unsoundRounds(history);
    if (!unsound) return cannotRead(history.path(), unsound.error());
    sayLeftOut(*unsound, history.path(), unsoundWhy);
    return {};
}

// --coach ID: the round's run against par's.
host::Expected<> printCoaching(sandbox::HistoryDb& history, std::int64_t id) {
    const host::Expected<sandbox::CoachedRound> coached = sandbox::coachRound(history, id);
    if (!coached) return tl::unexpected(coached.error());
    for (const std::string& line : sandbox::coachLines(*coached)) printLine(line);
    return {};
}

// --export-csv FILE: every round, the file replaced only once all of them are written.
host::Expected<> exportTo(sandbox::HistoryDb& history, const std::filesystem::path& csv) {
    host::ReplacingFile out;
    host::Expected<> written = out.open(csv);
    if (written) {
        const host::Expected<std::int64_t> skipped =
            sandbox::exportCsv(history, [&out](std::string_view text) { out.write(text); });
        if (!skipped) return cannotRead(history.path(), skipped.error());
        sayLeftOut(*skipped, history.path(), unsoundWhy);
        written = out.commit();
    }
    if (!written)
        return host::failure(fmt::format("cannot write {}: {}", sandbox::utf8Text(csv), written.error().message));
    return {};
}

// Each read-out the options ask for, in this order, up to the first that fails.
host::Expected<> writeReadOuts(sandbox::HistoryDb& history, const Options& options, std::int64_t gapMs) {
    host::Expected<> done;
    if (options.stats) done = printStats(history, gapMs);
    if (done && (options.stats || !options.report.empty())) done = sayUndated(history);
    if (done && (options.stats || !options.report.empty()) && options.exportCsv.empty()) done = sayUnsound(history);
    if (done && options.coach) done = printCoaching(history, *options.coach);
    if (done && !options.exportCsv.empty()) done = exportTo(history, options.exportCsv);
    if (done && !options.report.empty()) done = drawReport(history, gapMs, options.report);
    if (done && options.shareRun) {
        const host::Expected<std::string> code = sandbox::shareRun(history, *options.shareRun);
        if (code) printLine(*code);
        done = code ? host::Expected<>() : tl::unexpected(code.error());
    }
    if (done && options.exportRun) done = sandbox::exportRun(history, *options.exportRun, options.exportRunFile);
    return done;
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
    const host::Expected<std::filesystem::path> path = historyToRead(options);
    if (!path) {
        sayError(path.error().message);
        return 1;
    }
    const std::unique_ptr<sandbox::HistoryDb> history = sandbox::HistoryDb::openForReading(*path, printLine);
    if (!history) return 1;
    const host::Expected<> written = writeReadOuts(*history, options, sandbox::sessionGapMs(sandbox.host().console()));
    if (!written) {
        sayError(written.error().message);
        return 1;
    }
    return 0;
}

}  // namespace freeplay
