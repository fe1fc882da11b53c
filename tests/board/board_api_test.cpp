// The board server through its HTTP API, as a client meets it: a real quelmara-board on
// 127.0.0.1 with its worker processes and the plugin, over SQLite and over a PostgreSQL 15 the
// test starts, through cpp-httplib's client.
#include "address_sanitizer.h"
#include "board_server.h"

#include "console_names.h"
#include "par.h"
#include "player_key.h"
#include "run_code.h"
#include "turn_search.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using testing_support::Args;
using testing_support::BoardServer;
using testing_support::LocalPostgres;

struct Answer {
    int status = 0;
    json body;
};

Answer answerOf(const httplib::Result& result) {
    if (!result) return {};
    return {result->status, json::parse(result->body, nullptr, false)};
}

Answer post(const BoardServer& server, const std::string& path, const std::string& body, const std::string& key = "") {
    httplib::Headers headers;
    if (!key.empty()) headers.emplace("Authorization", "Bearer " + key);
    return answerOf(server.client().Post(path, headers, body, "application/json"));
}

Answer get(const BoardServer& server, const std::string& path) { return answerOf(server.client().Get(path)); }

std::string registered(const BoardServer& server, const std::string& name) {
    const Answer answer = post(server, "/api/players", json{{"name", name}}.dump());
    EXPECT_EQ(answer.status, 201) << answer.body;
    return answer.body.value("key", "");
}

// Pack row `row`'s par run (1 to 10) as the plugin plays it.
sandbox::RunCode parRun(int row) {
    const sandbox::PackPar& par = sandbox::packPars()[static_cast<std::size_t>(row - 1)];
    std::vector<std::uint8_t> stored;
    for (int tick = 0; tick < par.ticks; ++tick) sandbox::appendInput(stored, sandbox::inputAt(par.plan, tick));
    return sandbox::RunCode{0, row, defaultDifficulty, par.ticks, {}, stored, {}};
}

Answer submit(const BoardServer& server, const std::string& key, const std::string& code) {
    return post(server, "/api/runs", json{{"run", code}}.dump(), key);
}

std::string packBoardPath() { return "/api/boards/pack?difficulty=" + std::to_string(defaultDifficulty); }

// The storage each test's server runs on.
class BoardApi : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        folder_ = testing_support::scratchFolder();
        if (GetParam() == "sqlite") {
            db_ = "sqlite:" + (folder_ / "board.db").string();
            return;
        }
        if (const std::optional<std::string> why = LocalPostgres::unavailable()) {
            GTEST_SKIP() << "PostgreSQL not tested: " << *why;
        }
        postgres_ = std::make_unique<LocalPostgres>();
        ASSERT_TRUE(postgres_->started()) << postgres_->log();
        db_ = postgres_->url("board");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A server on this test's storage.
    std::unique_ptr<BoardServer> start(const Args& more = Args("--workers", 2)) {
        auto server = std::make_unique<BoardServer>(Args("--db", db_) + more, folder_);
        EXPECT_TRUE(server->listening()) << server->output();
        return server;
    }

    std::filesystem::path folder_;
    std::string db_;
    std::unique_ptr<LocalPostgres> postgres_;
};

INSTANTIATE_TEST_SUITE_P(Storages, BoardApi, ::testing::Values("sqlite", "postgresql"));

TEST_P(BoardApi, NamesFollowTheRulesAndAreUniqueRegardlessOfCase) {
    const auto server = start();
    const struct {
        std::string name;
        int status;
    } cases[] = {
        {"abc", 201},    {"Ana_1", 201}, {std::string(24, 'x'), 201},
        {"a-b_C9", 201}, {"ab", 400},    {std::string(25, 'y'), 400},
        {"an a", 400},   {"ana!", 400},  {"Ã¤bc", 400},
        {"", 400},       {"ANA_1", 409}, {"ana_1", 409},
    };
    for (const auto& c : cases) {
        const Answer answer = post(*server, "/api/players", json{{"name", c.name}}.dump());
        EXPECT_EQ(answer.status, c.status) << c.name << " " << answer.body;
        if (c.status == 201) {
            EXPECT_EQ(answer.body["name"], c.name);
            EXPECT_EQ(answer.body["key"].get<std::string>().size(), 64U);
        } else {
            EXPECT_TRUE(answer.body.contains("error")) << answer.body;
        }
    }
    EXPECT_EQ(post(*server, "/api/players", R"({"name": 7})").status, 400);
    EXPECT_EQ(post(*server, "/api/players", "not json").status, 400);
    const Answer found = get(*server, "/api/players/ana_1");
    EXPECT_EQ(found.status, 200);
    EXPECT_EQ(found.body["name"], "Ana_1");
    const std::string key = registered(*server, "Key_one");
    EXPECT_NE(key, registered(*server, "Key_two"));
    EXPECT_EQ(submit(*server, key, "hello").status, 422);
    const std::string log = server->output();
    EXPECT_EQ(log.find(key), std::string::npos) << log;
    EXPECT_EQ(log.find(board::keyHash(key)), std::string::npos) << log;
}

TEST_P(BoardApi, RealRunsAreVerifiedRankedAndListed) {
    const auto server = start();
    const std::string ana = registered(*server, "Ana");
    const std::string bo = registered(*server, "Bob");
    std::int64_t total = 0;
    std::int64_t firstRun = 0;
    for (int row = 1; row <= 10; ++row) {
        const sandbox::RunCode run = parRun(row);
        const Answer answer = submit(*server, ana, sandbox::encodeRunCode(run));
        ASSERT_EQ(answer.status, 201) << row << " " << answer.body;
        EXPECT_EQ(answer.body["verified"], true);
        EXPECT_EQ(answer.body["ticks"], run.ticks);
        EXPECT_EQ(answer.body["rank"], 1);
        EXPECT_EQ(answer.body["row"], row);
        EXPECT_FALSE(answer.body["seconds"].get<std::string>().empty());
        if (row == 1) firstRun = answer.body["id"];
        total += run.ticks;
    }
    const Answer second = submit(*server, bo, sandbox::encodeRunCode(parRun(1)));
    ASSERT_EQ(second.status, 201) << second.body;
    EXPECT_EQ(second.body["rank"], 1) << "a tie shares the rank";

    const Answer board = get(*server, packBoardPath());
    ASSERT_EQ(board.status, 200);
    ASSERT_EQ(board.body["rows"].size(), 10U);
    const json& first = board.body["rows"][0]["top"];
    ASSERT_EQ(first.size(), 2U) << board.body;
    EXPECT_EQ(first[0]["name"], "Ana");
    EXPECT_EQ(first[1]["name"], "Bob");
    EXPECT_EQ(first[0]["rank"], 1);
    EXPECT_EQ(first[1]["rank"], 1) << "the top lists a tie at the rank its submission was told";
    EXPECT_EQ(board.body["rows"][1]["top"][0]["rank"], 1);
    EXPECT_EQ(board.body["rows"][9]["top"].size(), 1U);
    ASSERT_EQ(board.body["pack"].size(), 1U) << "only a player with all ten rows has a pack total";
    EXPECT_EQ(board.body["pack"][0]["name"], "Ana");
    EXPECT_EQ(board.body["pack"][0]["ticks"], total);

    const Answer code = get(*server, "/api/runs/" + std::to_string(firstRun));
    EXPECT_EQ(code.status, 200);
    EXPECT_EQ(code.body["run"], sandbox::encodeRunCode(parRun(1)));
    const Answer player = get(*server, "/api/players/ANA");
    ASSERT_EQ(player.status, 200);
    ASSERT_EQ(player.body["bests"].size(), 10U);
    EXPECT_EQ(player.body["bests"][0]["rank"], 1);
    EXPECT_EQ(player.body["bests"][0]["run"], firstRun);
}

// A server answers a board it has answered before afresh once a run is added, through it or
// through another server on the same storage.
TEST_P(BoardApi, ABoardReadAgainShowsTheRunsAddedSinceThroughEitherServer) {
    const auto first = start();
    const auto second = start();
    const auto topOf = [](const BoardServer& server, std::size_t row) {
        const Answer board = get(server, packBoardPath());
        EXPECT_EQ(board.status, 200);
        return board.body["rows"][row - 1]["top"].size();
    };
    EXPECT_EQ(topOf(*second, 1), 0U);
    EXPECT_EQ(topOf(*first, 1), 0U);
    ASSERT_EQ(submit(*first, registered(*first, "Ana"), sandbox::encodeRunCode(parRun(1))).status, 201);
    EXPECT_EQ(topOf(*second, 1), 1U) << "added through the other server";
    EXPECT_EQ(topOf(*first, 1), 1U) << "added through this one";
    ASSERT_EQ(submit(*second, registered(*second, "Bob"), sandbox::encodeRunCode(parRun(1))).status, 201);
    EXPECT_EQ(topOf(*first, 1), 2U);
    EXPECT_EQ(topOf(*second, 1), 2U);
}

// Takes the board back to its first schema, before each player's bests were kept in a table.
void backToFirstSchema(const std::string& db) {
    if (db.starts_with("sqlite:")) {
        sqlite3* connection = nullptr;
        ASSERT_EQ(sqlite3_open(db.substr(7).c_str(), &connection), SQLITE_OK);
        const int done =
            sqlite3_exec(connection, "DROP TRIGGER runs_keep_best; DROP TABLE bests; PRAGMA user_version = 1;", nullptr,
                         nullptr, nullptr);
        EXPECT_EQ(done, SQLITE_OK) << sqlite3_errmsg(connection);
        sqlite3_close(connection);
        return;
    }
    PGconn* connection = PQconnectdb(db.c_str());
    PGresult* result = PQexec(connection,
                              "DROP TRIGGER runs_keep_best ON runs; DROP FUNCTION board_keep_best(); DROP TABLE bests; "
                              "UPDATE board_schema SET version = 1;");
    EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(connection);
    PQclear(result);
    PQfinish(connection);
}

TEST_P(BoardApi, ABoardOfTheFirstSchemaGetsEachPlayersBestsFromItsRuns) {
    std::string before;
    {
        const auto server = start();
        const std::string ana = registered(*server, "Ana");
        const std::string bo = registered(*server, "Bob");
        for (int row = 1; row <= 10; ++row)
            ASSERT_EQ(submit(*server, ana, sandbox::encodeRunCode(parRun(row))).status, 201);
        ASSERT_EQ(submit(*server, bo, sandbox::encodeRunCode(parRun(1))).status, 201);
        ASSERT_EQ(submit(*server, ana, sandbox::encodeRunCode(parRun(1))).status, 201) << "a tie: the earlier stays";
        before = get(*server, packBoardPath()).body.dump() + get(*server, "/api/players/Ana").body.dump();
        ASSERT_NE(before.find("Bob"), std::string::npos) << before;
    }
    backToFirstSchema(db_);
    const auto server = start();
    EXPECT_EQ(get(*server, packBoardPath()).body.dump() + get(*server, "/api/players/Ana").body.dump(), before);
}

TEST_P(BoardApi, ForgedAndDamagedRunsAreRefusedAndNeverOnTheBoard) {
    const auto server = start();
    const std::string key = registered(*server, "Forger");
    sandbox::RunCode faster = parRun(3);
    faster.ticks -= 2;  // rounds end on even ticks
    faster.inputs.resize(faster.inputs.size() - 2 * sandbox::inputBytesPerTick);
    sandbox::RunCode otherInputs = parRun(3);
    std::fill(otherInputs.inputs.begin(), otherInputs.inputs.end(), std::uint8_t{0});
    std::string damaged = sandbox::encodeRunCode(parRun(3));
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    const struct {
        std::string code;
        std::string why;
    } cases[] = {
        {sandbox::encodeRunCode(faster), "not verified: the "},
        {sandbox::encodeRunCode(otherInputs), "not verified: the "},
        {damaged, "not verified: the code is damaged"},
        {"hello", "not verified: this is not a run code"},
    };
    for (const auto& c : cases) {
        const Answer answer = submit(*server, key, c.code);
        EXPECT_EQ(answer.status, 422) << answer.body;
        EXPECT_EQ(answer.body["verified"], false);
        const std::string why = answer.body.value("error", "");
        EXPECT_TRUE(why.starts_with(c.why)) << answer.body;
        EXPECT_EQ(why.find("damaged") == std::string::npos, c.why != "not verified: the code is damaged") << why;
    }
    const Answer board = get(*server, packBoardPath());
    ASSERT_EQ(board.status, 200);
    for (const json& row : board.body["rows"]) EXPECT_TRUE(row["top"].empty()) << row;
    EXPECT_TRUE(get(*server, "/api/players/Forger").body["bests"].empty());
}

TEST_P(BoardApi, KeysPathsAndBodiesAreCheckedWithOneErrorEach) {
    const auto server = start(Args("--workers", 1, "--max-body-bytes", 4096));
    const std::string key = registered(*server, "Checked");
    const std::string code = json{{"run", sandbox::encodeRunCode(parRun(1))}}.dump();
    const std::string wrongKey(64, 'a');
    struct Case {
        Answer answer;
        int status;
        std::string why;
    };
    const Case cases[] = {
        {post(*server, "/api/runs", code), 401, "a player's key is needed"},
        {post(*server, "/api/runs", code, wrongKey), 401, "the key is not a player's"},
        {post(*server, "/api/runs", code, key.substr(1)), 401, "a player's key is needed"},
        {post(*server, "/api/runs", "[1]", key), 400, "the body is not a JSON object"},
        {post(*server, "/api/runs", R"({"code": "x"})", key), 400, "the body needs a \"run\" string"},
        {post(*server, "/api/runs", json{{"run", std::string(8192, 'q')}}.dump(), key), 413,
         "the request is too large"},
        {get(*server, "/api/boards/pack"), 400, "difficulty=N is needed"},
        {get(*server, "/api/boards/pack?difficulty=-1"), 400, "difficulty=N is needed"},
        {get(*server, "/api/boards/pack?difficulty=999"), 400, "difficulty=N is needed"},
        {get(*server, "/api/runs/abc"), 400, "a run's ID is a whole number"},
        {get(*server, "/api/runs/12345"), 404, "no such run"},
        {get(*server, "/api/players/x"), 400, "a name is 3 to 24"},
        {get(*server, "/api/players/Nobody"), 404, "no such player"},
        {get(*server, "/api/nothing"), 404, "no such path"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer.status, c.status) << c.why << " " << c.answer.body;
        EXPECT_TRUE(c.answer.body.is_object() && c.answer.body.value("error", "").starts_with(c.why)) << c.answer.body;
    }
    EXPECT_EQ(submit(*server, key, sandbox::encodeRunCode(parRun(1))).status, 201) << "the key still works";
}

TEST_P(BoardApi, SubmissionsAreRateLimitedPerKeyAndPerAddress) {
    const auto server = start(Args("--workers", 1, "--runs-per-hour", 2, "--address-runs-per-hour", 4));
    const std::string ana = registered(*server, "Ana");
    const std::string bo = registered(*server, "Bob");
    const std::string code = sandbox::encodeRunCode(parRun(1));
    EXPECT_EQ(submit(*server, ana, code).status, 201);
    EXPECT_EQ(submit(*server, ana, code).status, 201);
    const Answer perKey = submit(*server, ana, code);
    EXPECT_EQ(perKey.status, 429);
    EXPECT_EQ(perKey.body["error"], "rate limited: too many runs with this key; try later");
    EXPECT_EQ(submit(*server, bo, code).status, 201);
    const Answer perAddress = submit(*server, bo, code);
    EXPECT_EQ(perAddress.status, 429);
    EXPECT_EQ(perAddress.body["error"], "rate limited: too many runs from this address; try later");
}

TEST_P(BoardApi, AWorkerThatCrashesOrHangsIsReplacedAndTheRunRefused) {
    const std::string code = sandbox::encodeRunCode(parRun(2));
    {
        const auto server = start(Args("--workers", 1));
        const std::string key = registered(*server, "Crash");
        const std::set<pid_t> before = server->workers();
        ASSERT_EQ(before.size(), 1U);
        ::kill(*before.begin(), SIGSEGV);
        const Answer crashed = submit(*server, key, code);
        EXPECT_EQ(crashed.status, 422);
        // AddressSanitizer catches the fault itself, reports it and aborts.
        const int signal = sandbox::builtWithAddressSanitizer ? SIGABRT : SIGSEGV;
        EXPECT_TRUE(crashed.body["error"].get<std::string>().starts_with(
            fmt::format("not verified: the verifier stopped on signal {}", signal)))
            << crashed.body;
        const std::set<pid_t> after = server->workers();
        EXPECT_EQ(after.size(), 1U);
        EXPECT_NE(after, before);
        EXPECT_EQ(submit(*server, key, code).status, 201) << "its replacement verifies";
    }
    const auto server = start(Args("--workers", 1, "--verify-ms", 1));
    const std::string key = registered(*server, "Hang");
    const std::set<pid_t> before = server->workers();
    const Answer slow = submit(*server, key, code);
    EXPECT_EQ(slow.status, 422);
    EXPECT_EQ(slow.body["error"], "not verified: the verifier took longer than 1 ms") << slow.body;
    EXPECT_NE(server->workers(), before);
    EXPECT_TRUE(get(*server, "/api/players/Hang").body["bests"].empty());
}

TEST(BoardServer, AWorkerPastItsMemoryBoundKeepsTheServerFromStarting) {
    if (sandbox::builtWithAddressSanitizer) GTEST_SKIP() << "an AddressSanitizer build's workers have no memory bound";
    const std::filesystem::path folder = testing_support::scratchFolder();
    const testing_support::FreeplayResult result = testing_support::runCommand(
        Args(testing_support::boardPath, "--port", 0, "--db", "sqlite:" + (folder / "b.db").string(), "--workers", 1,
             "--worker-memory-mb", 16));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.starting("quelmara-board: a verifying worker did not start: ").size(), 1U) << result.all();
    std::filesystem::remove_all(folder);
}

TEST(BoardServer, AStorageItCannotOpenIsOneLine) {
    const testing_support::FreeplayResult result =
        testing_support::runCommand(Args(testing_support::boardPath, "--db", "mysql://x"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.all(), "quelmara-board: --db is sqlite:PATH or postgresql://...\n");
}

}  // namespace
