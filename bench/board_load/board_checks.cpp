/*
 * Compares what the load's clients were told with what the board kept and serves, and turns each
 * mismatch into a line of text, so an empty list means the rules held. successesStoredOnce reads
 * the stored runs once, gives that snapshot to two checks, then asks the API for the bests.
 * boardsAlike compares the servers with each other. The helpers append to a shared list and carry
 * on after a mismatch. The load should have stopped first, as a run stored between two reads would
 * look like a difference.
 */
#include "board_checks.h"

#include "board_http.h"
#include "load_client.h"

#include "console_names.h"

#include <fmt/format.h>

#include <set>

namespace board_load {

namespace {

using Stored = std::map<std::int64_t, BoardDatabase::StoredRun>;

// Each success stored as it was answered, and answered once.
void eachSuccessStored(const Tally& tally, const Stored& stored, std::vector<std::string>& failures) {
    std::set<std::int64_t> seen;
    for (const Success& success : tally.successes) {
        // insert() gives false for an ID already in the set, so a repeated answer is caught even
        // where the stored run matches both times.
        if (!seen.insert(success.id).second) {
            failures.push_back(fmt::format("run {} was answered as a success twice", success.id));
        }
        const auto found = stored.find(success.id);
        if (found == stored.end()) {
            failures.push_back(fmt::format("run {} of {} (row {}) was answered 201 but is not stored", success.id,
                                           success.player, success.row));
        } else if (found->second.player != success.player || found->second.row != success.row ||
                   found->second.code != success.code) {
            failures.push_back(
                fmt::format("run {} is stored as {}'s of row {}, not as it was answered ({}'s of row {})", success.id,
                            found->second.player, found->second.row, success.player, success.row));
        }
    }
}

// No player with more stored than its successes and the submissions whose answer was lost.
void noneStoredTwice(const Tally& tally, const Stored& stored, std::vector<std::string>& failures) {
    std::map<std::string, std::int64_t> answered;
    std::map<std::string, std::int64_t> kept;
    for (const Success& success : tally.successes) ++answered[success.player];
    for (const auto& [id, run] : stored) ++kept[run.player];
    for (const auto& [player, count] : kept) {
        const auto doubt = tally.inDoubt.find(player);
        const std::int64_t lost = doubt == tally.inDoubt.end() ? 0 : doubt->second;
        // With 5 successes and 2 lost answers, up to 7 stored runs pass and 8 are reported: a lost
        // answer may or may not have left a run. Too few runs are eachSuccessStored's concern.
        if (count > answered[player] + lost) {
            failures.push_back(fmt::format("{} has {} runs stored, {} answered as successes and {} answers lost",
                                           player, count, answered[player], lost));
        }
    }
}

// Each player's bests, as the API lists them, in every row the player had a success in.
void bestsListed(const Tally& tally, int port, std::vector<std::string>& failures) {
    std::map<std::string, std::set<int>> rows;
    for (const Success& success : tally.successes) rows[success.player].insert(success.row);
    for (const auto& [player, wanted] : rows) {
        const Answer answer = get(port, "/api/players/" + player);
        // Stays empty unless the answer is a 200 with bests, so a failed request reports each
        // wanted row together with the answer's kind.
        std::set<int> listed;
        if (answer.status == 200 && answer.body.contains("bests")) {
            for (const auto& best : answer.body["bests"]) listed.insert(best.value("row", 0));
        }
        for (const int row : wanted) {
            if (!listed.contains(row)) {
                failures.push_back(fmt::format("{}'s best in row {} is not listed: {}", player, row, answer.kind()));
            }
        }
    }
}

}  // namespace

std::vector<std::string> successesStoredOnce(const Tally& tally, BoardDatabase& database, int port) {
    const host::Expected<Stored> stored = database.runsOf(loadPlayerPrefix);
    if (!stored) return {fmt::format("the stored runs cannot be read: {}", stored.error().message)};
    std::vector<std::string> failures;
    eachSuccessStored(tally, *stored, failures);
    noneStoredTwice(tally, *stored, failures);
    bestsListed(tally, port, failures);
    return failures;
}

std::vector<std::string> boardsAlike(const std::vector<int>& ports) {
    const std::string path = fmt::format("/api/boards/pack?difficulty={}", defaultDifficulty);
    // The first port is the reference for the others, so the list must hold at least one; with
    // exactly one there is nothing to compare and the result is empty.
    const Answer first = get(ports.front(), path);
    if (first.status != 200) return {fmt::format("the pack's board on port {}: {}", ports.front(), first.kind())};
    std::vector<std::string> failures;
    for (std::size_t i = 1; i < ports.size(); ++i) {
        const Answer other = get(ports[i], path);
        // The bodies are compared as sent, so even a different order of the same entries counts. A
        // server that does not answer has an empty text and is reported here too.
        if (other.text != first.text) {
            failures.push_back(fmt::format("the servers on ports {} and {} give different boards: {} and {}",
                                           ports.front(), ports[i], first.text.substr(0, 200),
                                           other.text.substr(0, 200)));
        }
    }
    return failures;
}

}  // namespace board_load
