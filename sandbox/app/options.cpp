#include "options.h"

#include "board_address.h"
#include "number_text.h"
#include "par.h"
#include "path_text.h"
#include "program_files.h"
#include "user_files.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace freeplay {
namespace {

constexpr char historyGroup[] = "Round history";
constexpr char parGroup[] = "Par";
constexpr char runCodeGroup[] = "Run codes";
constexpr char windowGroup[] = "Window (with a display)";
constexpr char boardGroup[] = "Leaderboard";

// Refuses a value that no option of this program takes: another option in its place (the value
// was left out before it). CLI11 hands an option the next word whatever it looks like.
void refuseOptionAsValue(const std::string& name, const std::string& what, const std::string& value) {
    if (value.starts_with("--")) {
        throw CLI::ValidationError(fmt::format("{} takes {}, not the option \"{}\"", name, what, value));
    }
}

// An option that takes a path. Every value given is checked as it is read; the last one counts.
void addPath(CLI::App& app, const std::string& name, const char* typeName, std::filesystem::path& target,
             const std::string& description, const char* group = "Options") {
    app.add_option_function<std::string>(
           name,
           [name, &target](const std::string& value) {
               refuseOptionAsValue(name, "a path", value);
               if (value.empty()) throw CLI::ValidationError(fmt::format("{} takes a path, not an empty one", name));
               target = sandbox::pathFromUtf8(value);
           },
           description)
        ->type_name(typeName)
        ->trigger_on_parse()
        ->group(group);
}

// An option that takes a whole number from `least` to `most`, which `what` says in words, read
// as a Number (int, or std::int64_t for the history's round ids).
template <typename Number, typename Target>
void addWholeNumber(CLI::App& app, const std::string& name, const char* typeName, Number least, Number most,
                    const std::string& what, Target& target, const std::string& description,
                    const char* group = "Options") {
    app.add_option_function<std::string>(
           name,
           [name, least, most, what, &target](const std::string& text) {
               refuseOptionAsValue(name, what, text);
               const std::optional<Number> value = sandbox::parseNumber<Number>(text);
               if (!value || *value < least || *value > most) {
                   throw CLI::ValidationError(fmt::format("{} takes {}, not \"{}\"", name, what, text));
               }
               target = *value;
           },
           description)
        ->type_name(typeName)
        ->trigger_on_parse()
        ->group(group);
}

constexpr int largestNumber = std::numeric_limits<int>::max();
// A round's id: any the history's table can hold (SQLite's 64-bit row ids).
constexpr std::int64_t largestRoundId = std::numeric_limits<std::int64_t>::max();
constexpr char positive[] = "a whole number of 1 or more";

// An option that is given only together with others, or only without them.
struct Rule {
    std::string option;
    std::vector<std::string> needs;
    std::vector<std::string> without;

    std::string text() const {
        std::string words;
        if (!needs.empty()) words = fmt::format("needs {}", fmt::join(needs, " and "));
        if (!without.empty()) {
            words += fmt::format("{}goes without {}", words.empty() ? "" : " and ", fmt::join(without, " and "));
        }
        return words;
    }
};

std::vector<Rule> rules() {
    return {
        {"--rounds", {"--autopilot"}, {}},
        {"--screenshot", {"--frames"}, {}},
        {"--stats", {}, {"--no-history"}},
        {"--export-csv", {}, {"--no-history"}},
        {"--report", {}, {"--no-history"}},
        {"--coach", {}, {"--no-history"}},
        {"--share-run", {}, {"--no-history"}},
        {"--export-run", {}, {"--no-history"}},
        {"--play-par", {"--headless"}, {"--autopilot"}},
    };
}

// --help with one blank line between the groups, ending with its last option's line.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        std::string text = CLI::Formatter::make_help(app, std::move(name), mode);
        for (std::size_t at = text.find("\n\n\n"); at != std::string::npos; at = text.find("\n\n\n", at)) {
            text.erase(at, 1);
        }
        while (text.ends_with("\n\n")) text.pop_back();
        return text;
    }
    // --export-run's type name shows its two words already; CLI11 would add " x 2".
    std::string make_option_opts(const CLI::Option* option) const override {
        std::string text = CLI::Formatter::make_option_opts(option);
        if (const std::size_t at = text.find(" x 2"); at != std::string::npos) text.erase(at, 4);
        return text;
    }
};

// --share-run, --export-run and --verify-run.
void defineRunCodes(CLI::App& app, Options& options) {
    addWholeNumber(app, "--share-run", "ID", std::int64_t{1}, largestRoundId, positive, options.shareRun,
                   "print recorded round ID as a run code to paste, then exit", runCodeGroup);
    app.add_option_function<std::vector<std::string>>(
           "--export-run",
           [&options](const std::vector<std::string>& words) {
               const std::optional<std::int64_t> id = sandbox::parseNumber<std::int64_t>(words[0]);
               refuseOptionAsValue("--export-run", "a round's ID and a file", words[0]);
               refuseOptionAsValue("--export-run", "a round's ID and a file", words[1]);
               if (!id || *id < 1) {
                   throw CLI::ValidationError(fmt::format("--export-run takes {}, not \"{}\"", positive, words[0]));
               }
               if (words[1].empty()) throw CLI::ValidationError("--export-run takes a file, not an empty path");
               options.exportRun = *id;
               options.exportRunFile = sandbox::pathFromUtf8(words[1]);
           },
           "write recorded round ID as a run code into FILE, then exit")
        ->type_name("ID FILE")
        ->expected(2)
        ->trigger_on_parse()
        ->group(runCodeGroup);
    app.add_option_function<std::string>(
           "--verify-run",
           [&options](const std::string& value) {
               refuseOptionAsValue("--verify-run", "a run code or a file", value);
               options.verifyRun = value;
           },
           "play a run code (or the one FILE holds) through the plugin; exit 0 if it ends on its tick")
        ->type_name("CODE|FILE")
        ->trigger_on_parse()
        ->group(runCodeGroup);
}

void defineBoard(CLI::App& app, Options& options) {
    app.add_option_function<std::string>(
           "--board",
           [&options](const std::string& value) {
               refuseOptionAsValue("--board", "a board's address", value);
               if (const host::Expected<sandbox::BoardAddress> address = sandbox::parseBoardAddress(value);
                   !address && !value.empty()) {
                   throw CLI::ValidationError(fmt::format("--board: {}", address.error().message));
               }
               options.board = value;
           },
           "the leaderboard server to name yourself at and submit runs to, kept as sandbox_board_url "
           "(\"\" for none)")
        ->type_name("URL")
        ->trigger_on_parse()
        ->group(boardGroup);
}

// Every option of the program, bound to where its value goes. The rules' words end the
// descriptions of the options they are about.
void define(CLI::App& app, Options& options) {
    app.formatter(std::make_shared<HelpFormatter>());
    app.get_formatter()->column_width(26);
    app.set_help_flag("--help", "print this help and exit");

    addPath(app, "--plugin", "PATH", options.plugin,
            "the plugin library (default: the one beside this program, else in ../lib/quelmara/ from it)");
    addPath(app, "--config", "PATH", options.config,
            "the configuration file (default: ~/.config/quelmara/freeplay.cfg)");
    app.add_flag("--headless", options.headless, "console lines from standard input, output to standard output");
    app.add_flag("--autopilot", options.autopilot, "a simulated player steers the car");
    addWholeNumber(app, "--rounds", "N", 1, largestNumber, positive, options.rounds,
                   "start the training, play N rounds, then exit");

    addPath(app, "--history", "PATH", options.history,
            "the round history (default: ~/.local/share/quelmara/history.sqlite)", historyGroup);
    app.add_flag("--no-history", options.noHistory, "record no rounds")->group(historyGroup);
    app.add_flag("--stats", options.stats, "print the history per pack round and per practice session, then exit")
        ->group(historyGroup);
    addPath(app, "--export-csv", "FILE", options.exportCsv, "write every recorded round to a CSV file, then exit",
            historyGroup);
    addPath(app, "--report", "FILE.png", options.report, "draw the history's charts into a PNG file, then exit",
            historyGroup);
    addWholeNumber(app, "--coach", "ID", std::int64_t{1}, largestRoundId, positive, options.coach,
                   "print where recorded round ID lost time against par, then exit", historyGroup);

    defineRunCodes(app, options);
    defineBoard(app, options);

    const int packRows = static_cast<int>(sandbox::packPars().size());
    app.add_flag("--par", options.printPar, "print each pack round's par (the fastest inputs found) and exit")
        ->group(parGroup);
    app.add_flag("--compute-par", options.computePar,
                 "search every pack round's par again and print it as sandbox/par/par_data.txt")
        ->group(parGroup);
    addWholeNumber(app, "--play-par", "N", 1, packRows, fmt::format("a pack round from 1 to {}", packRows),
                   options.playPar, "play pack rounds 1 to N by their par inputs at the default settings, then exit",
                   parGroup);

    addWholeNumber(app, "--frames", "N", 1, largestNumber, positive, options.window.frames,
                   "run N frames, one simulation frame to each drawn one, then exit", windowGroup);
    addPath(app, "--screenshot", "FILE.png", options.window.screenshot,
            "write the window's picture after the last frame", windowGroup);
    addPath(app, "--script", "FILE", options.window.script,
            "console lines run as the frames go; \"sandbox_wait N\" lets N frames pass", windowGroup);
    const WindowRequest defaults;
    addWholeNumber(app, "--width", "W", 1, largestNumber, positive, options.window.width,
                   fmt::format("the window's width (default {})", defaults.width), windowGroup);
    addWholeNumber(app, "--height", "H", 1, largestNumber, positive, options.window.height,
                   fmt::format("the window's height (default {})", defaults.height), windowGroup);
    app.add_flag("--timing", options.window.timing,
                 "at the end, print \"frame ms: median M p99 P max X\" for the window's frames "
                 "(after the picture drawn as it opens)")
        ->group(windowGroup);

    for (const Rule& rule : rules()) {
        CLI::Option* option = app.get_option(rule.option);
        option->description(fmt::format("{} ({})", option->get_description(), rule.text()));
    }
}

// The first rule the command line breaks, in the words --help shows it with.
[[nodiscard]] std::optional<std::string> brokenRule(const CLI::App& app) {
    for (const Rule& rule : rules()) {
        if (app.count(rule.option) == 0) continue;
        bool broken = false;
        for (const std::string& needed : rule.needs) broken = broken || app.count(needed) == 0;
        for (const std::string& excluded : rule.without) broken = broken || app.count(excluded) > 0;
        if (broken) return fmt::format("{} {}", rule.option, rule.text());
    }
    return std::nullopt;
}

}  // namespace

std::variant<Options, int> parseOptions(int argc, char** argv) {
    Options options;
    options.plugin =
        sandbox::libraryBesideProgram(sandbox::runningProgramFile(argv[0]).parent_path(), QUELMARA_DEFAULT_PLUGIN);
    const char configName[] = "freeplay.cfg";
    const std::optional<std::filesystem::path> homeConfig =
        sandbox::userFileUnderHome("XDG_CONFIG_HOME", ".config", configName);
    options.config = homeConfig.value_or(configName);
    CLI::App app("freeplay plays the training without the game, the plugin loaded into the simulated host", "freeplay");
    define(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "freeplay: %s\n", error.what());
        return usageErrorStatus;
    }
    if (const std::optional<std::string> broken = brokenRule(app)) {
        std::fprintf(stderr, "freeplay: %s\n", broken->c_str());
        return usageErrorStatus;
    }
    options.configInWorkingFolder = !homeConfig && app.count("--config") == 0;
    return options;
}

}  // namespace freeplay
