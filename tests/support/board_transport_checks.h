// The requests a build's board transport is checked with against a real board server, and what
// their answers must be, for the check programs of the Windows build (under Wine) and of the
// browser build (in a page): a player registered, and from its callback a run sent with the key
// it got and one without; the pack's board read; a name already taken; and a request to a port
// nothing listens on, which must fail with one line naming the board. Every callback must come
// exactly once, on the thread that sent. Two requests get no answer: one to a port that refuses
// the connection, and one to a port that takes it and never answers, which the transport's own
// bound must end.
#pragma once

#include "board_transport.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace board_checks {

inline int failed = 0;

inline void check(bool holds, const std::string& what) {
    std::printf("%s: %s\n", holds ? "ok" : "FAILED", what.c_str());
    if (!holds) ++failed;
}

// The 64 hex digits of "key" in a registration's answer, or "".
inline std::string keyIn(const std::string& body) {
    constexpr std::string_view field = "\"key\":\"";
    constexpr std::size_t keyDigits = 64;
    const std::size_t at = body.find(field);
    if (at == std::string::npos || body.size() < at + field.size() + keyDigits) return "";
    std::string key = body.substr(at + field.size(), keyDigits);
    return key.find_first_not_of("0123456789abcdef") == std::string::npos ? key : "";
}

// What one request's callback saw.
struct Seen {
    int calls = 0;
    bool onSendingThread = false;
    host::Expected<sandbox::BoardAnswer> answer = host::failure("no answer");
};

// The requests against a running board, their callbacks counted; `afterEach` runs after every
// callback (the page ends its run from there).
class BoardChecks {
public:
    static constexpr int requests = 5;  // the follow-ups sent from the registration's callback too

    explicit BoardChecks(std::function<void()> afterEach = {}) : afterEach_(std::move(afterEach)) {}

    void send(sandbox::BoardTransport& board) {
        board.send({"POST", "/api/players", R"({"name": "CheckPilot"})", ""},
                   into(registered_, [this, &board](const sandbox::BoardAnswer& answer) {
                       const std::string run = R"({"run": "qlmrun.not-a-run"})";
                       board.send({"POST", "/api/runs", run, keyIn(answer.body)}, into(withKey_));
                       board.send({"POST", "/api/runs", run, ""}, into(withoutKey_));
                   }));
        board.send({"GET", "/api/boards/pack?difficulty=14", "", ""}, into(read_));
        board.send({"POST", "/api/players", R"({"name": "checkpilot"})", ""}, into(taken_));
    }
    enum class Unanswered {
        Refused,  // the port refuses the connection
        Silent    // the port takes the connection and never answers
    };
    void sendUnanswered(sandbox::BoardTransport& board, Unanswered which) {
        board.send({"GET", "/api/boards/pack?difficulty=14", "", ""}, into(seen(which)));
    }

    [[nodiscard]] int answered() const {
        return registered_.calls + withKey_.calls + withoutKey_.calls + read_.calls + taken_.calls;
    }
    [[nodiscard]] bool calledBack(Unanswered which) { return seen(which).calls > 0; }

    void checkAnswers() const {
        checkAnswer(registered_, 201, "\"name\":\"CheckPilot\"", "a player registered");
        check(registered_.answer && keyIn(registered_.answer->body).size() == 64, "its answer holds the key");
        checkAnswer(withKey_, 422, "not verified", "a run sent with the key from the callback");
        checkAnswer(withoutKey_, 401, "a player's key is needed", "a run sent without a key");
        checkAnswer(read_, 200, "\"rows\":[", "the pack's board read");
        checkAnswer(taken_, 409, "the name is taken", "a name taken in another case");
    }
    // `line`: the failure the request must end with.
    void checkFailure(Unanswered which, const std::string& line) {
        const Seen& ended = seen(which);
        const std::string what = which == Unanswered::Refused ? "refused" : "never answered";
        check(ended.calls == 1 && ended.onSendingThread, what + ": called back once, on the sending thread");
        const std::string said = ended.answer ? "an answer" : ended.answer.error().message;
        check(said == line, what + ": one failure line naming the board (" + said + ")");
    }

private:
    sandbox::BoardTransport::Done into(Seen& seen, std::function<void(const sandbox::BoardAnswer&)> then = {}) {
        return [this, &seen, then = std::move(then),
                sending = std::this_thread::get_id()](host::Expected<sandbox::BoardAnswer> answer) {
            ++seen.calls;
            seen.onSendingThread = std::this_thread::get_id() == sending;
            seen.answer = std::move(answer);
            if (then && seen.answer) then(*seen.answer);
            if (afterEach_) afterEach_();
        };
    }

    static void checkAnswer(const Seen& seen, int status, const std::string& part, const std::string& what) {
        check(seen.calls == 1 && seen.onSendingThread, what + ": called back once, on the sending thread");
        const std::string got =
            seen.answer ? std::to_string(seen.answer->status) + " " + seen.answer->body : seen.answer.error().message;
        check(seen.answer && seen.answer->status == status && seen.answer->body.find(part) != std::string::npos,
              what + ": " + std::to_string(status) + " with " + part + " (got " + got + ")");
    }

    Seen& seen(Unanswered which) { return which == Unanswered::Refused ? refused_ : silent_; }

    std::function<void()> afterEach_;
    Seen registered_, withKey_, withoutKey_, read_, taken_, refused_, silent_;
};

}  // namespace board_checks
