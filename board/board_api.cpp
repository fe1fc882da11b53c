/*
 * Answers a leaderboard's HTTP requests: it registers players, takes in runs, and reads back
 * boards, single runs and a player's bests. A request is first checked for form, and only then
 * does its handler lease a store or hand work to the verifying pool. A submitted run passes the
 * rate limits, the key look-up, the decoder and a worker before it is stored and ranked, and what
 * is stored about it comes from the worker's verdict. The handlers share the known keys, the rate
 * limits and a cache of finished boards, the last under its own mutex. Helpers that return an
 * empty optional have already written the refusal, so their callers just return.
 */
#include "board_api.h"

#include "json_reply.h"
#include "player_key.h"
#include "player_name.h"
#include "run_code.h"
#include "seconds_text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace board {

namespace {

using nlohmann::json;

// The players' keys a server keeps looked up (some 200 bytes each).
constexpr std::size_t knownKeysKept = 100000;

// The highest difficulty a run code can carry (one byte).
constexpr int highestDifficulty = 255;

// A storage failure: the reason goes to the server's log, the client hears only that it failed.
void storageFailed(httplib::Response& response, const host::Failure& failure) {
    std::fprintf(stderr, "quelmara-board: %s\n", failure.message.c_str());
    refuse(response, 503, "the board's storage failed; try again later");
}

// The media type a Content-Type names, without its parameters or spaces, in lower case.
std::string mediaType(const std::string& contentType) {
    // Without a semicolon, find gives npos and substr keeps the whole text. "Application/JSON;
    // charset=utf-8" becomes "application/json".
    std::string type = contentType.substr(0, contentType.find(';'));
    type.erase(std::remove(type.begin(), type.end(), ' '), type.end());
    // Lowers A to Z by hand, so the result does not depend on the process's locale.
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return type;
}

// The request's body as a JSON object, or the refusal already put in the response. It must be
// typed as JSON: a page of another origin cannot send that type without the browser's preflight,
// which only an allowed origin passes (cross_origin.h).
std::optional<json> bodyObject(const httplib::Request& request, httplib::Response& response) {
    // A request without the header gives an empty type and is refused here too.
    if (mediaType(request.get_header_value("Content-Type")) != "application/json") {
        refuse(response, 415, "the body is JSON: Content-Type: application/json is needed");
        return std::nullopt;
    }
    // The last argument turns exceptions off: text that does not parse comes back as a discarded
    // value, so it gets a 400 here and not the exception handler's 500.
    json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        refuse(response, 400, "the body is not a JSON object");
        return std::nullopt;
    }
    return body;
}

// A whole number of at most `most` from decimal digits alone, or nullopt.
std::optional<std::int64_t> wholeNumber(const std::string& text, std::int64_t most) {
    std::int64_t value = 0;
    // Eighteen digits are at most 999999999999999999, below the 64-bit limit of about 9.2e18, so
    // from_chars cannot overflow and its result needs no check. Signs, spaces and empty text are
    // refused; leading zeros pass, so "007" is 7.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    std::from_chars(text.data(), text.data() + text.size(), value);
    // The bound itself is allowed: with a most of 255, "255" passes and "256" does not.
    if (value > most) return std::nullopt;
    return value;
}

// A run the board does not list: why, as the decoder or the plugin put it.
void notVerified(httplib::Response& response, const std::string& why) {
    reply(response, 422, json{{"verified", false}, {"error", "not verified: " + why}});
}

std::string secondsOf(std::int64_t ticks) { return tickSecondsText(static_cast<double>(ticks)); }

// The rank of the next in a list kept fastest first, as a submission's rank is told: 1 and the
// number listed before it with fewer ticks, so a tie shares the rank of the first it ties with.
std::int64_t listedRank(const json& listed, std::int64_t lastRank, std::int64_t ticks) {
    // Compares with the last entry alone, so the list must be sorted by ticks and the new entry
    // not yet added. Ticks of 100, 120, 120 and 130 get the ranks 1, 2, 2 and 4.
    if (!listed.empty() && listed.back()["ticks"].get<std::int64_t>() == ticks) return lastRank;
    return static_cast<std::int64_t>(listed.size()) + 1;
}

}  // namespace

// The stores and the pool are held by reference and must outlive this object.
BoardApi::BoardApi(StorePool& stores, WorkerPool& pool, const Limits& limits)
    : stores_(stores),
      pool_(pool),
      limits_(limits),
      knownKeys_(knownKeysKept),
      runsPerKey_(limits.runsPerKeyHour),
      runsPerAddress_(limits.runsPerAddressHour),
      playersPerAddress_(limits.playersPerAddressHour) {}

// The routes capture this object, so it must live for as long as the server handles requests.
void BoardApi::serveOn(httplib::Server& server) {
    server.set_payload_max_length(limits_.bodyBytes);
    // An answer goes out as it is written: with Nagle's delay, a client that keeps its connection
    // open (a browser) waited 40 ms for each answer's body, held back behind its headers.
    server.set_tcp_nodelay(true);
    server.Post("/api/players", [this](const auto& request, auto& response) { addPlayer(request, response); });
    server.Post("/api/runs", [this](const auto& request, auto& response) { addRun(request, response); });
    server.Get("/api/boards/pack", [this](const auto& request, auto& response) { packBoard(request, response); });
    // The group takes one path segment, which may be empty: "/api/runs/" still comes to runCode
    // and gets its 400 for a bad ID, while "/api/runs/1/2" matches no route and ends as a 404.
    server.Get(R"(/api/runs/([^/]*))", [this](const auto& request, auto& response) { runCode(request, response); });
    server.Get(R"(/api/players/([^/]*))", [this](const auto& request, auto& response) { player(request, response); });
    // The library calls this for error statuses, including those the handlers set themselves. A
    // body already there is a handler's own refusal and must stay; the rest are the library's
    // refusals, which get the same JSON form here.
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        if (response.status == 413) {
            refuse(response, 413, "the request is too large");
        } else if (response.status == 404) {
            refuse(response, 404, "no such path");
        } else {
            refuse(response, response.status, fmt::format("the request was refused (HTTP {})", response.status));
        }
    });
    // Turns an exception that leaves a handler into the API's JSON error; the client learns
    // nothing of what was thrown.
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response, const std::exception_ptr&) {
        refuse(response, 500, "the server failed on this request");
    });
}

void BoardApi::addPlayer(const httplib::Request& request, httplib::Response& response) {
    const std::optional<json> body = bodyObject(request, response);
    if (!body) return;
    const auto name = body->find("name");
    if (name == body->end() || !name->is_string()) return refuse(response, 400, "the body needs a \"name\" string");
    const std::string text = name->get<std::string>();
    if (const host::Expected<> ok = checkName(text); !ok) return refuse(response, 400, ok.error().message);
    // Taken after the name is checked, so a malformed name costs nothing from the address's
    // allowance, while a name that turns out to be taken does.
    if (!playersPerAddress_.take(request.remote_addr)) {
        return refuse(response, 429, "rate limited: too many players registered from this address; try later");
    }
    const host::Expected<std::string> key = newKey();
    if (!key) return refuse(response, 503, key.error().message);
    // Two layers of result: a failure is the storage's, and an empty optional means the name is
    // taken. The block gives the store back before the answer is written.
    host::Expected<std::optional<std::int64_t>> added;
    {
        const StorePool::Lease store = stores_.lease();
        // The store gets the key's hash and not the key, so the reply below is the player's one
        // chance to note it. The name goes in both as typed and as its nameKey, the form the
        // player look-up searches by.
        added = store->addPlayer(text, nameKey(text), keyHash(*key));
    }
    if (!added) return storageFailed(response, added.error());
    if (!*added) return refuse(response, 409, "the name is taken");
    reply(response, 201, json{{"name", text}, {"key", *key}});
}

std::optional<BoardStore::KeyOwner> BoardApi::keyOwner(const httplib::Request& request, httplib::Response& response) {
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view bearer = "Bearer ";
    // The prefix must match exactly, capital and single space included. The key's form is checked
    // before any hashing or look-up is spent on it.
    if (!header.starts_with(bearer) || !looksLikeKey(std::string_view(header).substr(bearer.size()))) {
        refuse(response, 401, "a player's key is needed: Authorization: Bearer KEY");
        return std::nullopt;
    }
    const std::string hash = keyHash(std::string_view(header).substr(bearer.size()));
    // Asks the memory of known keys first; the store is leased only on a miss.
    host::Expected<std::optional<BoardStore::KeyOwner>> owner = knownKeys_.find(hash);
    if (!*owner) {
        const StorePool::Lease store = stores_.lease();
        owner = store->playerByKeyHash(hash);
        // Only a found owner is kept. A key that is no player's takes no place in the memory and
        // is looked up in the store again next time.
        if (owner && *owner) knownKeys_.keep(**owner);
    }
    // Kept apart from the 401 below, so that a storage failure is not told to a player as a wrong
    // key.
    if (!owner) {
        storageFailed(response, owner.error());
        return std::nullopt;
    }
    // Whichever way the owner was found, its stored hash must also equal the hash of the key sent.
    if (!*owner || !sameHash((*owner)->keyHash, hash)) {
        refuse(response, 401, "the key is not a player's");
        return std::nullopt;
    }
    return *owner;
}

void BoardApi::addRun(const httplib::Request& request, httplib::Response& response) {
    // Comes before the key look-up, so a request with a missing or unknown key still counts
    // against its address.
    if (!runsPerAddress_.take(request.remote_addr)) {
        return refuse(response, 429, "rate limited: too many runs from this address; try later");
    }
    const std::optional<BoardStore::KeyOwner> owner = keyOwner(request, response);
    if (!owner) return;
    const std::optional<json> body = bodyObject(request, response);
    if (!body) return;
    const auto run = body->find("run");
    if (run == body->end() || !run->is_string()) return refuse(response, 400, "the body needs a \"run\" string");
    // Counted per player ID, and only once the body has the right shape. A code that then fails to
    // decode or verify has still used up one run of both allowances.
    if (!runsPerKey_.take(std::to_string(owner->id))) {
        return refuse(response, 429, "rate limited: too many runs with this key; try later");
    }
    const std::string code = run->get<std::string>();
    // Bytes that are no run code are refused here, without taking a worker's time.
    if (const host::Expected<sandbox::RunCode> decoded = sandbox::decodeRunCode(code); !decoded) {
        return notVerified(response, decoded.error().message);
    }
    // Waits for the worker's verdict with no store leased, so a slow verification does not keep a
    // store from other requests.
    const host::Expected<Verdict> verdict = pool_.verify(code);
    if (!verdict) return notVerified(response, verdict.error().message);
    // The row is the one the verdict names. Accepted rows run from firstPackRow to firstPackRow +
    // packRows - 1.
    if (verdict->packRow < firstPackRow || verdict->packRow >= firstPackRow + packRows) {
        return reply(response, 422, json{{"verified", false}, {"error", "only the pack's rounds have boards"}});
    }
    host::Expected<std::int64_t> id;
    host::Expected<int> rank;
    {
        const StorePool::Lease store = stores_.lease();
        id = store->addRun({owner->id, verdict->mode, verdict->packRow, verdict->difficulty, verdict->ticks, code});
        // Asked after the run is added and on the same lease. If adding failed, rank stays at its
        // default value, which is why id is checked first below.
        if (id) rank = store->rankOf(owner->id, verdict->packRow, verdict->difficulty, verdict->ticks);
    }
    if (!id) return storageFailed(response, id.error());
    if (!rank) return storageFailed(response, rank.error());
    reply(response, 201,
          json{{"verified", true},
               {"id", *id},
               {"row", verdict->packRow},
               {"difficulty", verdict->difficulty},
               {"ticks", verdict->ticks},
               {"seconds", secondsOf(verdict->ticks)},
               {"rank", *rank}});
}

// The first failed read gives up the whole board, so the caller never has a partial one to cache.
// Rows without runs still appear, with an empty top.
host::Expected<std::string> BoardApi::packBoardText(BoardStore& store, int difficulty) {
    json rows = json::array();
    for (int row = firstPackRow; row < firstPackRow + packRows; ++row) {
        const host::Expected<std::vector<BoardEntry>> top = store.top(row, difficulty);
        if (!top) return tl::unexpected(top.error());
        json entries = json::array();
        std::int64_t rank = 0;
        for (const BoardEntry& entry : *top) {
            // Must come before the push_back, as the rank is worked out from the entries already
            // listed. The starting 0 is never shown, since an empty list gives 1.
            rank = listedRank(entries, rank, entry.ticks);
            entries.push_back(json{{"rank", rank},
                                   {"name", entry.name},
                                   {"run", entry.run},
                                   {"ticks", entry.ticks},
                                   {"seconds", secondsOf(entry.ticks)}});
        }
        rows.push_back(json{{"row", row}, {"top", entries}});
    }
    const host::Expected<std::vector<PackTotal>> totals = store.packTotals(difficulty);
    if (!totals) return tl::unexpected(totals.error());
    json pack = json::array();
    std::int64_t rank = 0;
    for (const PackTotal& total : *totals) {
        rank = listedRank(pack, rank, total.ticks);
        pack.push_back(
            json{{"rank", rank}, {"name", total.name}, {"ticks", total.ticks}, {"seconds", secondsOf(total.ticks)}});
    }
    return json{{"difficulty", difficulty}, {"rows", rows}, {"pack", pack}}.dump();
}

// A board is made again only where the store's change mark says something was added since.
void BoardApi::packBoard(const httplib::Request& request, httplib::Response& response) {
    // A missing parameter reads as empty text and is refused like any other non-number.
    const std::optional<std::int64_t> difficulty =
        wholeNumber(request.get_param_value("difficulty"), highestDifficulty);
    if (!difficulty)
        return refuse(response, 400, fmt::format("difficulty=N is needed, N from 0 to {}", highestDifficulty));
    const int asked = static_cast<int>(*difficulty);
    const StorePool::Lease store = stores_.lease();
    // Read before the board is made. A run added meanwhile then leaves the board filed under the
    // older mark, and the next request makes it again; a mark read afterwards could pass off an
    // old board as current.
    const host::Expected<std::string> mark = store->changeMark();
    if (!mark) return storageFailed(response, mark.error());
    std::optional<std::string> text;
    {
        std::lock_guard lock(boardsMutex_);
        text = boards_.find(asked, *mark);
    }
    if (!text) {
        host::Expected<std::string> made = packBoardText(*store, asked);
        if (!made) return storageFailed(response, made.error());
        std::lock_guard lock(boardsMutex_);
        boards_.keep(asked, *mark, *made);
        text = std::move(*made);
    }
    response.status = 200;
    response.set_content(*text, "application/json");
}

void BoardApi::runCode(const httplib::Request& request, httplib::Response& response) {
    // The bound is 922337203685477580, so it also refuses the uppermost of the 18-digit numbers
    // that wholeNumber can read.
    const std::optional<std::int64_t> id = wholeNumber(request.matches[1], INT64_MAX / 10);
    if (!id) return refuse(response, 400, "a run's ID is a whole number");
    host::Expected<std::optional<std::string>> code;
    {
        const StorePool::Lease store = stores_.lease();
        code = store->runCode(*id);
    }
    if (!code) return storageFailed(response, code.error());
    if (!*code) return refuse(response, 404, "no such run");
    reply(response, 200, json{{"id", *id}, {"run", **code}});
}

void BoardApi::player(const httplib::Request& request, httplib::Response& response) {
    const std::string asked = request.matches[1];
    if (const host::Expected<> ok = checkName(asked); !ok) return refuse(response, 400, ok.error().message);
    const StorePool::Lease store = stores_.lease();
    std::string name;
    // Fills name as well as returning the ID; the reply carries that name and not the one asked
    // for.
    const host::Expected<std::optional<std::int64_t>> id = store->playerByName(nameKey(asked), name);
    if (!id) return storageFailed(response, id.error());
    if (!*id) return refuse(response, 404, "no such player");
    const host::Expected<std::vector<PlayerBest>> bests = store->bestsOf(**id);
    if (!bests) return storageFailed(response, bests.error());
    json list = json::array();
    for (const PlayerBest& best : *bests) {
        // The rank comes from the store and not from listedRank, because this list runs across
        // rows and difficulties and is no ranking itself. A player without runs gets an empty list
        // and a 200.
        list.push_back(json{{"row", best.packRow},
                            {"difficulty", best.difficulty},
                            {"run", best.run},
                            {"ticks", best.ticks},
                            {"seconds", secondsOf(best.ticks)},
                            {"rank", best.rank}});
    }
    reply(response, 200, json{{"name", name}, {"bests", list}});
}

}  // namespace board
