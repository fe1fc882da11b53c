/*
 * Turns a transport's answer into typed values or one failure line. Each public reader passes a
 * small function over the JSON body to a shared wrapper, which first rules out a failed transport,
 * a refusing status and a body that is no object. The field readers check nothing themselves: they
 * throw on a missing or mistyped field, and the wrapper turns that into a failure, so no JSON
 * exception leaves here.
 */
#include "board_answers.h"

#include "board_address.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <string_view>

namespace sandbox {

namespace {

using nlohmann::json;

// Redirects count as failures too: their body is not the answer asked for.
constexpr int firstFailingStatus = 300;

// nlohmann's message without its "[json.exception.type_error.302] " tag.
std::string withoutTag(std::string_view what) {
    // The tag ends at the first "] "; a message without one is kept whole.
    const std::size_t end = what.find("] ");
    return std::string(end == std::string_view::npos ? what : what.substr(end + 2));
}

// The answer's JSON where it is a success's; else the line that says why there is none.
host::Expected<json> successJson(const std::string& board, const host::Expected<BoardAnswer>& answer) {
    // The transport's own error is passed on unchanged, without the board's name added here.
    if (!answer) return tl::unexpected(answer.error());
    // With false as the last argument, parse gives a discarded value instead of throwing on bad
    // JSON.
    json body = json::parse(answer->body, nullptr, false);
    // The status is judged before the body's form, so that a refusal whose body is an HTML page
    // still reports its status rather than bad JSON. A status 409 with {"error": "name taken"}
    // ends in "name taken (HTTP 409)".
    if (answer->status >= firstFailingStatus || answer->status < 200) {
        const bool said = body.is_object() && body.contains("error") && body["error"].is_string();
        const std::string why = said ? body["error"].get<std::string>() : "it refused the request";
        return host::failure(boardLine(board, fmt::format("{} (HTTP {})", why, answer->status)));
    }
    if (body.is_discarded() || !body.is_object()) {
        return host::failure(boardLine(board, fmt::format("its answer is no JSON object (HTTP {})", answer->status)));
    }
    return body;
}

// What `read` makes of the answer's JSON; a field missing or of another type is said as one line.
template <typename Value, typename Read>
host::Expected<Value> readWith(const std::string& board, const host::Expected<BoardAnswer>& answer, Read read) {
    const host::Expected<json> body = successJson(board, answer);
    if (!body) return tl::unexpected(body.error());
    // Only the reading of fields can throw here; bad JSON was already turned into a failure above.
    try {
        return read(*body);
    } catch (const json::exception& error) {
        return host::failure(boardLine(board, "its answer is not a board's: " + withoutTag(error.what())));
    }
}

// at() throws where a field is missing, while operator[] on a const object would be undefined
// behaviour. The same holds for the readers below.
TopRun topRun(const json& entry) {
    return {entry.at("rank").get<int>(), entry.at("name").get<std::string>(), entry.at("run").get<std::int64_t>(),
            entry.at("ticks").get<int>(), entry.at("seconds").get<std::string>()};
}

// The ticks are 64 bits wide here, unlike a single run's, since they add up many runs.
PackSum packSum(const json& entry) {
    return {entry.at("rank").get<int>(), entry.at("name").get<std::string>(), entry.at("ticks").get<std::int64_t>(),
            entry.at("seconds").get<std::string>()};
}

PlayerBest playerBest(const json& entry) {
    return {entry.at("row").get<int>(),   entry.at("difficulty").get<int>(),      entry.at("run").get<std::int64_t>(),
            entry.at("ticks").get<int>(), entry.at("seconds").get<std::string>(), entry.at("rank").get<int>()};
}

}  // namespace

host::Expected<Registration> readRegistration(const std::string& board, const host::Expected<BoardAnswer>& answer) {
    return readWith<Registration>(board, answer, [](const json& body) {
        return Registration{body.at("name").get<std::string>(), body.at("key").get<std::string>()};
    });
}

host::Expected<ListedRun> readListedRun(const std::string& board, const host::Expected<BoardAnswer>& answer) {
    return readWith<ListedRun>(board, answer, [](const json& body) {
        return ListedRun{body.at("id").get<std::int64_t>(),     body.at("row").get<int>(),
                         body.at("difficulty").get<int>(),      body.at("ticks").get<int>(),
                         body.at("seconds").get<std::string>(), body.at("rank").get<int>()};
    });
}

// One bad entry in any row or in the pack fails the whole answer; no partly filled board is
// returned. Empty arrays are fine and give empty lists.
host::Expected<PackBoard> readPackBoard(const std::string& board, const host::Expected<BoardAnswer>& answer) {
    return readWith<PackBoard>(board, answer, [](const json& body) {
        PackBoard out{body.at("difficulty").get<int>(), {}, {}};
        for (const json& row : body.at("rows")) {
            // The reference stays valid while this row's top is filled, as the next row is added
            // only after that.
            BoardRow& made = out.rows.emplace_back(BoardRow{row.at("row").get<int>(), {}});
            for (const json& entry : row.at("top")) made.top.push_back(topRun(entry));
        }
        for (const json& entry : body.at("pack")) out.pack.push_back(packSum(entry));
        return out;
    });
}

host::Expected<PlayerBests> readPlayerBests(const std::string& board, const host::Expected<BoardAnswer>& answer) {
    return readWith<PlayerBests>(board, answer, [](const json& body) {
        PlayerBests out{body.at("name").get<std::string>(), {}};
        for (const json& entry : body.at("bests")) out.bests.push_back(playerBest(entry));
        return out;
    });
}

// Only the code's presence as a string is checked; it is not decoded here.
host::Expected<std::string> readRunCode(const std::string& board, const host::Expected<BoardAnswer>& answer) {
    return readWith<std::string>(board, answer, [](const json& body) { return body.at("run").get<std::string>(); });
}

}  // namespace sandbox
