#include "run_code.h"

#include "code_text.h"
#include "input_packing.h"
#include "playable_round.h"
#include "random_draws.h"
#include "sound_row.h"

#include "assertion.h"
#include "console_names.h"
#include "training_state.h"

#include <fmt/format.h>

#include <limits>

namespace sandbox {

namespace {

constexpr std::uint64_t largestMode = zigzag(std::numeric_limits<std::int32_t>::min());
constexpr std::size_t bytesPerDraw = 2;

// Version 2's set-up byte: what follows it.
enum SetUp : std::uint8_t {
    NoSetUp = 0,
    DrawnNumbers = 1,
    DrawnBytes = 2,
};

tl::unexpected<host::Failure> damaged(const std::string& why) {
    return host::failure(fmt::format("the code is damaged ({})", why));
}

void appendSetUp(const RunCode& run, std::vector<std::uint8_t>& payload) {
    if (!run.draws.empty()) {
        checkInvariant(bytesForDraws(run.mode, run.draws).has_value(), "a run code's numbers fit its mode");
        payload.push_back(DrawnNumbers);
        const std::span<const DrawRange> ranges = drawRanges(run.mode);
        for (std::size_t i = 0; i < run.draws.size() && i < ranges.size(); ++i) {
            const auto offset = static_cast<std::uint32_t>(static_cast<std::int64_t>(run.draws[i]) - ranges[i].lowest);
            for (std::size_t byte = 0; byte < bytesPerDraw; ++byte)
                payload.push_back(static_cast<std::uint8_t>(offset >> (8 * byte)));
        }
    } else if (!run.entropy.empty()) {
        payload.push_back(DrawnBytes);
        appendVarint(payload, run.entropy.size());
        payload.insert(payload.end(), run.entropy.begin(), run.entropy.end());
    } else {
        payload.push_back(NoSetUp);
    }
}

// A varint count of bytes, then the bytes: at most mostEntropyBytes, none for the pack.
host::Expected<> readDrawnBytes(const std::vector<std::uint8_t>& payload, std::size_t& at, RunCode& run) {
    const std::uint64_t most = run.mode == DefaultPack ? 0 : static_cast<std::uint64_t>(mostEntropyBytes);
    const host::Expected<std::uint64_t> count = readVarint(payload, at, most);
    if (!count) return tl::unexpected(count.error());
    if (payload.size() - at < *count) return damaged("it ends inside a field");
    run.entropy.assign(payload.begin() + static_cast<std::ptrdiff_t>(at),
                       payload.begin() + static_cast<std::ptrdiff_t>(at + *count));
    at += *count;
    return {};
}

// The mode's numbers, each within its range (as bytesForDraws finds them).
host::Expected<> readDrawnNumbers(const std::vector<std::uint8_t>& payload, std::size_t& at, RunCode& run) {
    const std::span<const DrawRange> ranges = drawRanges(run.mode);
    if (ranges.empty()) return damaged("a round of the pack with drawn numbers");
    if (payload.size() - at < ranges.size() * bytesPerDraw) return damaged("it ends inside a field");
    for (const DrawRange& range : ranges) {
        std::int64_t offset = 0;
        for (std::size_t byte = 0; byte < bytesPerDraw; ++byte) offset |= std::int64_t{payload[at++]} << (8 * byte);
        run.draws.push_back(static_cast<std::int32_t>(range.lowest + offset));
    }
    if (const host::Expected<std::vector<std::uint8_t>> fits = bytesForDraws(run.mode, run.draws); !fits)
        return damaged(fits.error().message);
    return {};
}

host::Expected<> readSetUp(const std::vector<std::uint8_t>& payload, std::size_t& at, RunCode& run) {
    if (payload[0] == oldestRunCodeVersion) return readDrawnBytes(payload, at, run);
    if (at == payload.size()) return damaged("it ends inside a field");
    switch (payload[at++]) {
        case NoSetUp:
            return {};
        case DrawnNumbers:
            return readDrawnNumbers(payload, at, run);
        case DrawnBytes:
            return readDrawnBytes(payload, at, run);
        default:
            return damaged("its random round's set-up is of no known kind");
    }
}

// The fields before the set-up: mode, pack row, difficulty and ticks.
host::Expected<RunCode> readRound(const std::vector<std::uint8_t>& payload, std::size_t& at) {
    RunCode run;
    const host::Expected<std::uint64_t> mode = readVarint(payload, at, largestMode);
    if (!mode) return tl::unexpected(mode.error());
    run.mode = static_cast<int>(unzigzag(*mode));
    if (at + 2 > payload.size()) return damaged("it ends inside a field");
    run.packRound = payload[at++];
    run.difficulty = payload[at++];
    if (run.packRound > static_cast<int>(packRoundCount)) return damaged("its pack row is past the pack's last");
    if (run.mode == DefaultPack && run.packRound == 0) return damaged("a round of the pack with no pack row");
    if (run.difficulty < difficultyBounds.lowest || run.difficulty > difficultyBounds.highest) {
        return damaged(fmt::format("difficulty {} is outside {} to {}", run.difficulty, difficultyBounds.lowest,
                                   difficultyBounds.highest));
    }
    const host::Expected<std::uint64_t> ticks =
        readVarint(payload, at, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()));
    if (!ticks) return tl::unexpected(ticks.error());
    run.ticks = static_cast<int>(*ticks);
    if (run.ticks < 1) return damaged("it claims no tick");
    if (run.ticks > longestPlayableTicks) {
        return host::failure(
            fmt::format("the run lasts {} ticks, more than the {} a playback takes", run.ticks, longestPlayableTicks));
    }
    return run;
}

}  // namespace

RunCode runCodeOf(const RoundRecord& round) {
    // The numbers where the round kept them; its bytes only where it has none.
    RunCode run{round.mode, round.packRound, round.difficulty, round.ticks, {}, round.inputs, round.draws};
    if (round.draws.empty()) run.entropy = round.entropy;
    return run;
}

std::vector<std::uint8_t> runCodePayload(const RunCode& run) {
    std::vector<std::uint8_t> payload;
    payload.reserve(16 + run.entropy.size() + run.draws.size() * bytesPerDraw + run.inputs.size() / 2);
    payload.push_back(runCodeVersion);
    appendVarint(payload, zigzag(run.mode));
    payload.push_back(static_cast<std::uint8_t>(run.packRound));
    payload.push_back(static_cast<std::uint8_t>(run.difficulty));
    appendVarint(payload, static_cast<std::uint64_t>(run.ticks));
    appendSetUp(run, payload);
    packInputs(run.inputs, payload);
    return payload;
}

std::string encodeRunCode(const RunCode& run) { return armourPayload(runCodePayload(run)); }

host::Expected<RunCode> decodeRunPayload(const std::vector<std::uint8_t>& payload) {
    if (payload.empty()) return damaged("it holds no fields");
    if (payload[0] < oldestRunCodeVersion || payload[0] > runCodeVersion) {
        return host::failure(
            fmt::format("the code was made by format version {}; this build reads version {} and older", payload[0],
                        runCodeVersion));
    }
    std::size_t at = 1;
    host::Expected<RunCode> run = readRound(payload, at);
    if (!run) return run;
    if (const host::Expected<> setUp = readSetUp(payload, at, *run); !setUp) return tl::unexpected(setUp.error());
    host::Expected<std::vector<std::uint8_t>> inputs = unpackInputs(payload, at, run->ticks);
    if (!inputs) return tl::unexpected(inputs.error());
    if (at != payload.size()) return damaged("it holds bytes past its last tick's inputs");
    run->inputs = std::move(*inputs);
    return run;
}

host::Expected<RunCode> decodeRunCode(std::string_view text) {
    const host::Expected<std::vector<std::uint8_t>> payload = unarmourPayload(text);
    if (!payload) return tl::unexpected(payload.error());
    return decodeRunPayload(*payload);
}

}  // namespace sandbox
