// The page the board serves (--site) and the board's cross-origin rules (--allow-origin), as a
// browser meets them: a real quelmara-board on 127.0.0.1 over SQLite, through cpp-httplib's client.
#include "board_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <string>

namespace {

using nlohmann::json;
using testing_support::Args;
using testing_support::BoardServer;

void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The error a JSON answer gives, or "" where it is no such answer.
std::string errorOf(const httplib::Result& result) {
    const json body = json::parse(result->body, nullptr, false);
    return body.is_object() ? body.value("error", "") : "";
}

class BoardPage : public ::testing::Test {
protected:
    void SetUp() override { folder_ = testing_support::scratchFolder(); }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::unique_ptr<BoardServer> start(const Args& more) {
        auto server = std::make_unique<BoardServer>(
            Args("--db", "sqlite:" + (folder_ / "board.db").string(), "--workers", 1) + more, folder_);
        EXPECT_TRUE(server->listening()) << server->output();
        return server;
    }

    std::filesystem::path folder_;
};

TEST_F(BoardPage, TheSiteFolderIsServedAtTheRootWithEachFileItsType) {
    const std::filesystem::path site = folder_ / "page";
    const std::string wasm("\0asm\1\0\0\0", 8);
    const std::string packed("\x1f\x8b\x08\x00 packed", 11);
    writeFile(site / "index.html", "<!doctype html><title>Quelmara</title>");
    writeFile(site / "page.js", "var page = 1;");
    writeFile(site / "freeplay.wasm", wasm);
    writeFile(site / "freeplay.wasm.gz", packed);
    writeFile(site / "manifest.webmanifest", R"({"name": "Quelmara"})");
    writeFile(site / "style.css", "body { margin: 0 }");
    writeFile(site / "data.json", "[1]");
    writeFile(site / "docs" / "index.html", "<p>docs</p>");
    writeFile(folder_ / "secret.txt", "the server's own file");
    const auto server = start(Args("--site", site));
    const struct {
        std::string path;
        std::string type;
        std::string body;
    } cases[] = {
        {"/", "text/html; charset=utf-8", "<!doctype html><title>Quelmara</title>"},
        {"/index.html", "text/html; charset=utf-8", "<!doctype html><title>Quelmara</title>"},
        {"/page.js", "text/javascript; charset=utf-8", "var page = 1;"},
        {"/freeplay.wasm", "application/wasm", wasm},
        {"/freeplay.wasm.gz", "application/gzip", packed},
        {"/manifest.webmanifest", "application/manifest+json", R"({"name": "Quelmara"})"},
        {"/style.css", "text/css; charset=utf-8", "body { margin: 0 }"},
        {"/data.json", "application/json", "[1]"},
        {"/docs/", "text/html; charset=utf-8", "<p>docs</p>"},
        {"/docs/../page.js", "text/javascript; charset=utf-8", "var page = 1;"},
    };
    for (const auto& c : cases) {
        const httplib::Result result = server->client().Get(c.path);
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, 200) << c.path;
        EXPECT_EQ(result->get_header_value("Content-Type"), c.type) << c.path;
        EXPECT_EQ(result->body, c.body) << c.path;
    }
    EXPECT_EQ(server->client().Get("/api/players/Nobody")->status, 404) << "the API is beside the page";
}

TEST_F(BoardPage, NothingOutsideTheSiteFolderIsServed) {
    const std::filesystem::path site = folder_ / "page";
    writeFile(site / "index.html", "<p>page</p>");
    writeFile(folder_ / "secret.txt", "the server's own file");
    const auto server = start(Args("--site", site));
    for (const std::string path :
         {"/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt", "/..%2fsecret.txt", "/docs/../../secret.txt",
          "/%2e%2e%2f%2e%2e%2fetc%2fpasswd", "/page/../secret.txt", "/.%2e/secret.txt", "/secret.txt"}) {
        httplib::Client client = server->client();
        client.set_url_encode(false);
        const httplib::Result result = client.Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_GE(result->status, 400) << path;
        EXPECT_EQ(result->body.find("the server's own file"), std::string::npos) << path;
        if (result->status == 404) {
            EXPECT_EQ(errorOf(result), "no such path") << path;
        }
    }
}

TEST_F(BoardPage, AMissingSiteFolderIsOneLineAndTheRootA404) {
    const auto server = start(Args("--site", folder_ / "none"));
    const std::string output = server->output();
    EXPECT_EQ(output.find("quelmara-board: no page is served: " + (folder_ / "none").string() + " is not a folder"), 0U)
        << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
    const auto plain = start(Args());
    for (const BoardServer* each : {server.get(), plain.get()}) {
        const httplib::Result root = each->client().Get("/");
        ASSERT_TRUE(root);
        EXPECT_EQ(root->status, 404);
        EXPECT_EQ(root->get_header_value("Content-Type"), "application/json");
        EXPECT_EQ(errorOf(root), "no such path");
    }
}

// One request of a cross-origin case: OPTIONS (a preflight where it names a method), GET or POST.
httplib::Result ask(const BoardServer& server, const std::string& method, const httplib::Headers& headers) {
    httplib::Client client = server.client();
    if (method == "OPTIONS") return client.Options("/api/players", headers);
    if (method == "POST") return client.Post("/api/players", headers, R"({"name": "x"})", "application/json");
    return client.Get("/api/boards/pack?difficulty=14", headers);
}

TEST_F(BoardPage, OnlyTheAllowedOriginsGetCrossOriginHeaders) {
    const auto allowing = start(Args("--allow-origin", "null", "--allow-origin", "https://play.example"));
    const auto plain = start(Args());
    const httplib::Headers preflightPost{{"Access-Control-Request-Method", "POST"},
                                         {"Access-Control-Request-Headers", "authorization,content-type"}};
    const auto from = [](const std::string& origin, httplib::Headers headers = {}) {
        headers.emplace("Origin", origin);
        return headers;
    };
    const struct {
        const BoardServer* server;
        std::string method;
        httplib::Headers headers;
        int status;
        std::optional<std::string> allowedOrigin;  // nullopt: no cross-origin header at all
    } cases[] = {
        {allowing.get(), "GET", from("null"), 200, "null"},
        {allowing.get(), "GET", from("https://play.example"), 200, "https://play.example"},
        {allowing.get(), "GET", from("https://other.example"), 200, std::nullopt},
        {allowing.get(), "GET", {}, 200, std::nullopt},
        {allowing.get(), "POST", from("null"), 400, "null"},
        {allowing.get(), "OPTIONS", from("null", preflightPost), 204, "null"},
        {allowing.get(), "OPTIONS", from("https://play.example", preflightPost), 204, "https://play.example"},
        {allowing.get(), "OPTIONS", from("https://other.example", preflightPost), 403, std::nullopt},
        {allowing.get(), "OPTIONS", from("https://play.example.evil", preflightPost), 403, std::nullopt},
        {allowing.get(), "OPTIONS", from("null", {{"Access-Control-Request-Method", "DELETE"}}), 405, std::nullopt},
        {allowing.get(), "OPTIONS", {}, 204, std::nullopt},
        {plain.get(), "GET", from("null"), 200, std::nullopt},
        {plain.get(), "OPTIONS", from("null", preflightPost), 403, std::nullopt},
        {plain.get(), "OPTIONS", from("http://127.0.0.1", preflightPost), 403, std::nullopt},
    };
    for (const auto& c : cases) {
        const httplib::Result result = ask(*c.server, c.method, c.headers);
        ASSERT_TRUE(result) << c.method;
        const std::string said = c.method + " " + (c.headers.count("Origin") ? c.headers.find("Origin")->second : "");
        EXPECT_EQ(result->status, c.status) << said << " " << result->body;
        EXPECT_EQ(result->has_header("Access-Control-Allow-Origin"), c.allowedOrigin.has_value()) << said;
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), c.allowedOrigin.value_or("")) << said;
        const bool preflightAnswer = c.method == "OPTIONS" && c.allowedOrigin.has_value();
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Methods"), preflightAnswer ? "GET, HEAD, POST" : "");
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Headers"),
                  preflightAnswer ? "Authorization, Content-Type" : "");
        if (result->status >= 400) {
            EXPECT_FALSE(errorOf(result).empty()) << said << " " << result->body;
        }
    }
    EXPECT_EQ(allowing->client().Options("/api/players")->get_header_value("Allow"), "GET, HEAD, POST, OPTIONS");
}

TEST_F(BoardPage, ABodyNotTypedAsJsonIsRefused) {
    const auto server = start(Args());
    httplib::Client client = server->client();
    for (const std::string type : {"text/plain", "application/x-www-form-urlencoded", ""}) {
        const httplib::Result result = client.Post("/api/players", R"({"name": "Plain"})", type);
        ASSERT_TRUE(result) << type;
        EXPECT_EQ(result->status, 415) << type;
        EXPECT_EQ(errorOf(result), "the body is JSON: Content-Type: application/json is needed") << type;
    }
    const httplib::Result typed =
        client.Post("/api/players", R"({"name": "Plain"})", "Application/JSON; charset=utf-8");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->status, 201) << typed->body;
}

}  // namespace
