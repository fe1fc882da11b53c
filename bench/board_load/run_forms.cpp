/*
 * Builds each submission's code from a row's par run, replayed from its plan tick by tick. Valid
 * runs encode it as it is; forgeries change the run before encoding, or the text after. For
 * foreignKey the code stays real, and the caller must send it with the key that foreignKey()
 * returns.
 */
#include "run_forms.h"

#include "par.h"
#include "round_record.h"
#include "run_code.h"
#include "turn_search.h"

#include <algorithm>
#include <cstdint>

namespace board_load {

namespace {

// Rows count from 1, so row 1 reads the first par; row 0 would index out of range.
sandbox::RunCode parRun(int row) {
    const sandbox::PackPar& par = sandbox::packPars()[static_cast<std::size_t>(row - 1)];
    sandbox::RunCode run{0, row, defaultDifficulty, par.ticks, {}, {}, {}};
    for (int tick = 0; tick < par.ticks; ++tick) sandbox::appendInput(run.inputs, sandbox::inputAt(par.plan, tick));
    return run;
}

}  // namespace

ValidRun validRun(int row) {
    const sandbox::RunCode run = parRun(row);
    return {row, run.ticks, sandbox::encodeRunCode(run)};
}

const char* forgeryName(Forgery forgery) {
    switch (forgery) {
        case Forgery::lowerTick:
            return "a tick lowered";
        case Forgery::otherInputs:
            return "inputs changed";
        case Forgery::damagedCode:
            return "a damaged code";
        case Forgery::foreignKey:
            return "another player's key";
    }
    return "?";
}

std::string forgedCode(Forgery forgery, int row) {
    sandbox::RunCode run = parRun(row);
    if (forgery == Forgery::lowerTick) {
        run.ticks -= 2;  // rounds end on even ticks
        // Inputs are stored tick after tick, so cutting the end drops the last two ticks and keeps
        // length and claim in step.
        run.inputs.resize(run.inputs.size() - 2 * sandbox::inputBytesPerTick);
    } else if (forgery == Forgery::otherInputs) {
        std::fill(run.inputs.begin(), run.inputs.end(), std::uint8_t{0});
    }
    std::string code = sandbox::encodeRunCode(run);
    if (forgery == Forgery::damagedCode) {
        char& middle = code[code.size() / 2];
        // The replacement always differs from what was there.
        middle = middle == 'A' ? 'B' : 'A';
    }
    return code;
}

std::string foreignKey(const std::string& key) {
    std::string changed = key;
    // A key ending in 7 or 1 then ends in 0, and one ending in 0 ends in 1.
    if (!changed.empty()) changed.back() = changed.back() == '0' ? '1' : '0';
    return changed;
}

}  // namespace board_load
