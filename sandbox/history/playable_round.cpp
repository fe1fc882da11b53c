#include "playable_round.h"

#include "path_text.h"
#include "round_columns.h"
#include "statement.h"

#include <fmt/format.h>

namespace sandbox {

namespace {

// The round's columns and its inputs' length, and then its blobs if that length is still the one
// the first read found sound.
constexpr char roundQuery[] = "SELECT id, {}, length(inputs) FROM rounds WHERE id = ?1";
constexpr int inputsLengthColumn = entropyColumn;
constexpr char blobsQuery[] = "SELECT {} FROM rounds WHERE id = ?1 AND length(inputs) = ?2";

}  // namespace

PlayableRound readPlayableRound(HistoryDb& history, std::int64_t id) {
    PlayableRound read;
    const std::string damaged = fmt::format("its row in {} is damaged", utf8Text(history.path()));
    auto refuse = [&read](std::string why) {
        read.refusal = std::move(why);
        return std::move(read);
    };
    Statement query(history.connection(), fmt::format(roundQuery, recordColumns).c_str());
    query.bind(1, id);
    if (query.step() != SQLITE_ROW) {
        read.missing = true;
        return read;
    }
    std::optional<RoundRecord> record = readRound(query);
    if (!record || !query.isInteger(inputsLengthColumn)) return refuse(damaged);
    if (record->ticks < 1) return refuse(fmt::format("{} (it ends on tick {})", damaged, record->ticks));
    if (record->ticks > longestPlayableTicks) {
        return refuse(
            fmt::format("it lasts {} ticks, more than the {} a playback takes", record->ticks, longestPlayableTicks));
    }
    const std::int64_t inputBytes = static_cast<std::int64_t>(record->ticks) * std::int64_t{inputBytesPerTick};
    if (query.integer(inputsLengthColumn) != inputBytes) {
        return refuse(fmt::format("{} ({} bytes of inputs for {} ticks, not {})", damaged,
                                  query.integer(inputsLengthColumn), record->ticks, inputBytes));
    }
    Statement blobs(history.connection(), fmt::format(blobsQuery, blobColumns).c_str());
    blobs.bind(1, id).bind(2, inputBytes);
    // Changed by another program since the first read.
    if (blobs.step() != SQLITE_ROW) return refuse(damaged);
    record->entropy = blobs.bytes(0);
    record->inputs = blobs.bytes(1);
    read.round = std::move(record);
    return read;
}

}  // namespace sandbox
