#include "par.h"

#include "par_data_text.h"
#include "seconds_text.h"

#include "assertion.h"
#include "console_names.h"
#include "default_pack.h"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

namespace sandbox {

namespace {

// How long feedback steering may take to give an estimate (10 s): far past any round's time limit.
constexpr int estimateHorizonTicks = TICKS_PER_SECOND * 10;

constexpr char dataHeader[] =
    "# Par of the pack rounds at the default difficulty; `freeplay --compute-par` rebuilds this file.\n"
    "# Each line: pack round, par ticks, then pitch, yaw and roll, each held as INPUT or switched as\n"
    "# FIRST@TICK>SECOND (FIRST on the ticks before TICK, counted from 0, SECOND from it on), and\n"
    "# perhaps once more: FIRST@TICK>SECOND@TICK>THIRD.\n";

std::string inputWord(int value) { return value > 0 ? "+1" : value < 0 ? "-1" : "0"; }

std::string runWord(const AxisRun& run) {
    if (run.first == run.second) return inputWord(run.first);
    std::string word = fmt::format("{}@{}>{}", inputWord(run.first), run.switchTick, inputWord(run.second));
    if (run.secondSwitch != 0) word += fmt::format("@{}>{}", run.secondSwitch, inputWord(run.third));
    return word;
}

std::string dataLine(int row, const PackPar& par) {
    std::string line = fmt::format("{} {}", row + 1, par.ticks);
    for (const AxisRun& run : par.plan.axes) line += " " + runWord(run);
    return line + "\n";
}

int parseInput(const std::string& word) {
    checkInvariant(word == "+1" || word == "-1" || word == "0", "par data: an input is +1, -1 or 0");
    return word == "+1" ? 1 : word == "-1" ? -1 : 0;
}

// INPUT, or INPUT@TICK>INPUT with one more @TICK>INPUT at most.
AxisRun parseRun(const std::string& word) {
    std::vector<int> inputs, ticks;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = word.find('@', from);
        if (at == std::string::npos) {
            inputs.push_back(parseInput(word.substr(from)));
            break;
        }
        const std::size_t to = word.find('>', at);
        checkInvariant(to != std::string::npos, "par data: a switch reads INPUT@TICK>INPUT");
        inputs.push_back(parseInput(word.substr(from, at - from)));
        ticks.push_back(std::stoi(word.substr(at + 1, to - at - 1)));
        from = to + 1;
    }
    checkInvariant(ticks.size() <= 2, "par data: two switches per axis at most");
    if (ticks.empty()) return {inputs[0], inputs[0], 0};
    if (ticks.size() == 1) return {inputs[0], inputs[1], ticks[0]};
    return {inputs[0], inputs[1], ticks[0], inputs[2], ticks[1]};
}

std::vector<PackPar> parseParData(const std::string& text) {
    std::vector<PackPar> pars;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line.front() == '#') continue;
        std::istringstream words(line);
        int round = 0;
        PackPar par;
        std::string runs[3];
        words >> round >> par.ticks >> runs[0] >> runs[1] >> runs[2];
        checkInvariant(!words.fail() && round == static_cast<int>(pars.size()) + 1, "par data: rows in pack order");
        for (std::size_t axis = 0; axis < 3; ++axis) par.plan.axes[axis] = parseRun(runs[axis]);
        pars.push_back(par);
    }
    checkInvariant(pars.size() == defaultPack.size(), "par data: one line for every pack row");
    return pars;
}

// Ticks as the par lines write them.
std::string ticksText(int ticks) { return fmt::format("{} ticks ({} s)", ticks, tickSecondsText(ticks)); }

}  // namespace

const char* storedParData() { return parDataText; }

const std::vector<PackPar>& packPars() {
    static const std::vector<PackPar> pars = parseParData(parDataText);
    return pars;
}

TurnProblem packProblem(int row) { return packProblem(row, defaultDifficulty); }

TurnProblem packProblem(int row, int difficulty) {
    checkInvariant(row >= 0 && row < static_cast<int>(defaultPack.size()), "packProblem: a row from 0 to 9");
    const PackRound& round = defaultPack[static_cast<std::size_t>(row)];
    return TurnProblem{atRest(round.start), AcceptanceTest(round.target, difficulty),
                       row == 0 ? CheckTicks::Odd : CheckTicks::Even, fromRotator(round.target)};
}

std::optional<PackPar> packParAt(int row, int difficulty) {
    const TurnProblem problem = packProblem(row, difficulty);
    const PackPar& stored = packPars()[static_cast<std::size_t>(row)];
    if (difficulty == defaultDifficulty) return stored;
    // Asked for from the coach's worker thread too.
    static std::mutex searching;
    static std::map<std::pair<int, int>, std::optional<PackPar>> searched;
    const std::lock_guard<std::mutex> lock(searching);
    if (const auto known = searched.find({row, difficulty}); known != searched.end()) return known->second;
    std::optional<PackPar> par;
    if (const std::optional<TurnSolution> found = searchFastestTurn(problem, SearchEffort::Thorough)) {
        par = PackPar{found->plan, found->ticks};
    }
    // Within a narrower margin is within a wider one on the same tick: the stored plan is a candidate.
    const std::optional<int> storedTicks =
        difficulty > defaultDifficulty ? acceptedTick(problem, stored.plan, stored.ticks) : std::nullopt;
    if (storedTicks && (!par || *storedTicks < par->ticks)) par = PackPar{stored.plan, *storedTicks};
    return searched.emplace(std::pair{row, difficulty}, par).first->second;
}

std::string computeParData(void (*progress)(int rowsDone)) {
    std::string text = dataHeader;
    for (int row = 0; row < static_cast<int>(defaultPack.size()); ++row) {
        text += computeParLine(row);
        if (progress) progress(row + 1);
    }
    return text;
}

std::string computeParLine(int row) {
    const std::optional<TurnSolution> found = searchFastestTurn(packProblem(row), SearchEffort::Thorough);
    checkInvariant(found.has_value(), "computeParLine: every pack row can be done");
    return dataLine(row, PackPar{found->plan, found->ticks});
}

namespace {

ParInfo workedOutPackParInfo(int row) {
    const TurnProblem problem = packProblem(row);
    const PackRound& round = defaultPack[static_cast<std::size_t>(row)];
    return ParInfo{
        packPars()[static_cast<std::size_t>(row)].ticks,
        false,
        lowerBoundTicks(fromRotator(round.start), fromRotator(round.target), problem.test.margin(), problem.checks),
        std::nullopt,
        {}};
}

}  // namespace

ParInfo packParInfo(int row) {
    checkInvariant(row >= 0 && row < static_cast<int>(defaultPack.size()), "packParInfo: a row from 0 to 9");
    // Worked out once: every round that ends reports its row's, and the rows never change.
    static const std::array<ParInfo, packRoundCount> rows = [] {
        std::array<ParInfo, packRoundCount> all;
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = workedOutPackParInfo(static_cast<int>(i));
        return all;
    }();
    return rows[static_cast<std::size_t>(row)];
}

std::string parLine(int row) {
    const ParInfo par = packParInfo(row);
    std::string line = fmt::format("pack round {}: par {}", row + 1, ticksText(par.ticks));
    if (par.lowerBoundTicks) line += ", at least " + ticksText(*par.lowerBoundTicks);
    return line;
}

TurnProblem estimateProblem(const Rotator& start, const Quat& target) {
    return estimateProblem(start, target, defaultDifficulty);
}

TurnProblem estimateProblem(const Rotator& start, const Quat& target, int difficulty) {
    return TurnProblem{atRest(start), AcceptanceTest(target, marginForDifficulty(difficulty)), CheckTicks::Even,
                       target};
}

std::optional<ParInfo> estimatePar(const Rotator& start, const Quat& target) {
    return estimatePar(start, target, defaultDifficulty, {});
}

std::optional<ParInfo> estimatePar(const Rotator& start, const Quat& target, int difficulty,
                                   const std::vector<AirInput>& alsoTry) {
    const TurnProblem problem = estimateProblem(start, target, difficulty);
    std::optional<int> ticks;
    std::optional<TurnPlan> plan;
    std::vector<AirInput> inputs;
    if (const std::optional<TurnSolution> found = searchFastestTurn(problem, SearchEffort::Quick)) {
        ticks = found->ticks;
        plan = found->plan;
    }
    if (const std::optional<int> tried = acceptedTick(problem, alsoTry); tried && (!ticks || *tried < *ticks)) {
        ticks = tried;
        plan.reset();
        inputs = alsoTry;
    }
    // Where the quick search finds no plan, feedback steering still turns the car: looser, but a par.
    if (!ticks) ticks = steeredAcceptedTick(problem, estimateHorizonTicks);
    if (!ticks) return std::nullopt;
    // The bound counts every tick: the first round after loading is checked on odd ones.
    return ParInfo{*ticks, true,
                   lowerBoundTicks(problem.start.air.orientation, target, problem.test.margin(), CheckTicks::TwoInARow),
                   plan, std::move(inputs)};
}

std::string parText(const ParInfo& par) {
    return fmt::format("par {}{} s", par.estimate ? "~" : "", tickSecondsText(par.ticks));
}

}  // namespace sandbox
