#include "playable_round.h"

#include "path_text.h"
#include "random_draws.h"
#include "round_columns.h"
#include "sound_row.h"
#include "statement.h"

#include <fmt/format.h>

namespace sandbox {

namespace {

// The round's columns, its blobs' lengths and whether it passes each of sound_row.h's checks; then
// its blobs if the row is still one the first read found sound. No blob is read before that.
constexpr int inputsLengthColumn = entropyColumn;
constexpr int entropyLengthColumn = entropyColumn + 1;
constexpr int firstCheckColumn = entropyColumn + 2;

const std::string& roundQuery() {
    static const std::string sql = [] {
        std::string checks;
        for (const RowCheck& check : rowChecks()) checks += fmt::format(", coalesce(({}), 0)", check.condition);
        return fmt::format("SELECT id, {}, length(inputs), length(entropy){} FROM rounds WHERE id = ?1", recordColumns,
                           checks);
    }();
    return sql;
}

const std::string& blobsQuery() {
    static const std::string sql = fmt::format("SELECT {} FROM rounds WHERE id = ?1 AND length(inputs) = ?2 AND {}",
                                               blobColumns, soundRowCondition());
    return sql;
}

// The first of sound_row.h's checks that the row of roundQuery() fails, as a phrase; empty when
// it passes them all.
std::string failedCheck(const Statement& row) {
    const std::vector<RowCheck>& checks = rowChecks();
    for (std::size_t i = 0; i < checks.size(); ++i) {
        if (row.integer(firstCheckColumn + static_cast<int>(i)) == 1) continue;
        std::string phrase = fmt::format("its {} column holds what no round's can", checks[i].column);
        if (checks[i].column == "entropy") phrase += fmt::format(": {} bytes", row.integer(entropyLengthColumn));
        return phrase;
    }
    return {};
}

}  // namespace

PlayableRound readPlayableRound(HistoryDb& history, std::int64_t id) {
    PlayableRound read;
    const std::string damaged = fmt::format("its row in {} is damaged", utf8Text(history.path()));
    auto refuse = [&read](std::string why) {
        read.refusal = std::move(why);
        return std::move(read);
    };
    Statement query(history.connection(), roundQuery().c_str());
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
    if (const std::string failed = failedCheck(query); !failed.empty())
        return refuse(fmt::format("{} ({})", damaged, failed));
    Statement blobs(history.connection(), blobsQuery().c_str());
    blobs.bind(1, id).bind(2, inputBytes);
    // Changed by another program since the first read.
    if (blobs.step() != SQLITE_ROW) return refuse(damaged);
    record->entropy = blobs.bytes(0);
    record->inputs = blobs.bytes(1);
    const std::optional<std::vector<std::int32_t>> draws = decodeDraws(blobs.bytes(2));
    if (!draws) return refuse(fmt::format("{} (its draws column holds part of a number)", damaged));
    if (!draws->empty()) {
        if (const host::Expected<std::vector<std::uint8_t>> fits = bytesForDraws(record->mode, *draws); !fits)
            return refuse(fmt::format("{} ({})", damaged, fits.error().message));
    }
    record->draws = *draws;
    read.round = std::move(record);
    return read;
}

}  // namespace sandbox
