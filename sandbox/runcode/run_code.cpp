#include "run_code.h"

#include "code_text.h"
#include "input_packing.h"
#include "playable_round.h"
#include "sound_row.h"

#include "console_names.h"
#include "training_state.h"

#include <fmt/format.h>

#include <limits>

namespace sandbox {

namespace {

constexpr std::uint64_t largestMode = zigzag(std::numeric_limits<std::int32_t>::min());

tl::unexpected<host::Failure> damaged(const std::string& why) {
    return host::failure(fmt::format("the code is damaged ({})", why));
}

}  // namespace

RunCode runCodeOf(const RoundRecord& round) {
    return RunCode{round.mode, round.packRound, round.difficulty, round.ticks, round.entropy, round.inputs};
}

std::vector<std::uint8_t> runCodePayload(const RunCode& run) {
    std::vector<std::uint8_t> payload;
    payload.reserve(16 + run.entropy.size() + run.inputs.size() / 2);
    payload.push_back(runCodeVersion);
    appendVarint(payload, zigzag(run.mode));
    payload.push_back(static_cast<std::uint8_t>(run.packRound));
    payload.push_back(static_cast<std::uint8_t>(run.difficulty));
    appendVarint(payload, static_cast<std::uint64_t>(run.ticks));
    appendVarint(payload, run.entropy.size());
    payload.insert(payload.end(), run.entropy.begin(), run.entropy.end());
    packInputs(run.inputs, payload);
    return payload;
}

std::string encodeRunCode(const RunCode& run) { return armourPayload(runCodePayload(run)); }

host::Expected<RunCode> decodeRunPayload(const std::vector<std::uint8_t>& payload) {
    if (payload.empty()) return damaged("it holds no fields");
    if (payload[0] != runCodeVersion) {
        return host::failure(fmt::format("the code was made by format version {}; this build reads version {}",
                                         payload[0], runCodeVersion));
    }
    std::size_t at = 1;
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
    const std::uint64_t mostEntropy = run.mode == DefaultPack ? 0 : static_cast<std::uint64_t>(mostEntropyBytes);
    const host::Expected<std::uint64_t> entropyBytes = readVarint(payload, at, mostEntropy);
    if (!entropyBytes) return tl::unexpected(entropyBytes.error());
    if (payload.size() - at < *entropyBytes) return damaged("it ends inside a field");
    run.entropy.assign(payload.begin() + static_cast<std::ptrdiff_t>(at),
                       payload.begin() + static_cast<std::ptrdiff_t>(at + *entropyBytes));
    at += *entropyBytes;
    host::Expected<std::vector<std::uint8_t>> inputs = unpackInputs(payload, at, run.ticks);
    if (!inputs) return tl::unexpected(inputs.error());
    if (at != payload.size()) return damaged("it holds bytes past its last tick's inputs");
    run.inputs = std::move(*inputs);
    return run;
}

host::Expected<RunCode> decodeRunCode(std::string_view text) {
    const host::Expected<std::vector<std::uint8_t>> payload = unarmourPayload(text);
    if (!payload) return tl::unexpected(payload.error());
    return decodeRunPayload(*payload);
}

}  // namespace sandbox
