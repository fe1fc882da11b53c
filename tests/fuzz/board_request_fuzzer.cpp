// Fuzzes quelmara-board's HTTP layer without a socket. Each input is split into a request's
// method, path, headers and body, written out as HTTP/1.1 and handed to cpp-httplib's processing
// of one request, on a server routed as the board routes it (board/main.cpp: the API, the
// cross-origin rules, here with "null" allowed, and a page's folder), over a new in-memory SQLite
// board for each input. Its workers' pool has no workers and starts no process: a run that
// decodes is refused there, as one that does not is refused before it.
//
//   METHOD \n PATH \n (NAME: VALUE \n)* \n BODY
//
// "$KEY" in a header is replaced by the key of a player the target registers first, so that a
// run's body reaches the run code's decoder. Whatever the request: the answer is HTTP/1.1 with a
// status; each error's body (but a HEAD's) is a JSON object with an "error" string; no answer
// holds the file beside the page's folder; no origin but "null" is ever allowed.
#include "board_api.h"
#include "cross_origin.h"
#include "open_store.h"
#include "site_files.h"
#include "worker_pool.h"

#include <fmt/format.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// In the file beside the page's folder, which no answer may hold.
constexpr std::string_view outsideMarker = "quelmara-board-fuzz: outside the page's folder";

[[noreturn]] void fail(const std::string& why, const std::string& answer) {
    std::fprintf(stderr, "board_request_fuzzer: %s\n%s\n", why.c_str(), answer.c_str());
    std::abort();
}

// One request's bytes in, the server's answer out.
class MemoryStream final : public httplib::Stream {
public:
    explicit MemoryStream(std::string request) : request_(std::move(request)) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const std::size_t n = std::min(size, request_.size() - done_);
        std::memcpy(ptr, request_.data() + done_, n);
        done_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        answer_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8737;
    }
    socket_t socket() const override { return INVALID_SOCKET; }
    [[nodiscard]] const std::string& answer() const { return answer_; }

private:
    std::string request_;
    std::size_t done_ = 0;
    std::string answer_;
};

// cpp-httplib's server, its processing of one request open to the target.
class DirectServer : public httplib::Server {
public:
    std::string answer(std::string request) {
        MemoryStream stream(std::move(request));
        bool closed = false;
        static_cast<void>(process_request(stream, true, closed, [](httplib::Request&) {}));
        return stream.answer();
    }
};

// A page's folder with a file beside it, for the run.
class PageFolder {
public:
    PageFolder()
        : root_(std::filesystem::temp_directory_path() / ("quelmara-board-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(page() / "docs");
        std::ofstream(page() / "index.html") << "<!doctype html><title>Quelmara</title>";
        std::ofstream(page() / "page.js") << "var page = 1;";
        std::ofstream(page() / "freeplay.wasm", std::ios::binary) << std::string("\0asm\1\0\0\0", 8);
        std::ofstream(page() / "docs" / "index.html") << "<p>docs</p>";
        std::ofstream(root_ / "secret.txt") << outsideMarker;
    }
    ~PageFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    PageFolder(const PageFolder&) = delete;
    PageFolder& operator=(const PageFolder&) = delete;

    [[nodiscard]] std::filesystem::path page() const { return root_ / "page"; }

private:
    std::filesystem::path root_;
};

const PageFolder& pageFolder() {
    static const PageFolder folder;
    return folder;
}

std::vector<std::unique_ptr<board::BoardStore>> memoryStores() {
    host::Expected<std::unique_ptr<board::BoardStore>> store = board::openStore("sqlite::memory:");
    if (!store) fail("no in-memory board: " + store.error().message, "");
    std::vector<std::unique_ptr<board::BoardStore>> stores;
    stores.push_back(std::move(*store));
    return stores;
}

// A header's name as sent, in lower case.
std::string lowerName(std::string_view line) {
    std::string name(line.substr(0, line.find(':')));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return name;
}

// The headers the target writes itself, or that reach only cpp-httplib's own code.
bool keptHeader(std::string_view line) {
    if (line.find(':') == std::string_view::npos || line.front() == ':') return false;
    const std::string name = lowerName(line);
    return name != "content-length" && name != "transfer-encoding" && name != "expect" && name != "range";
}

std::string requestLineWord(std::string_view text, std::string_view fallback, bool path) {
    std::string word;
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (!path && c >= 'A' && c <= 'Z') word += static_cast<char>(c);
        if (path && c > ' ' && c < 0x7f) word += static_cast<char>(c);
        if (path && (c <= ' ' || c >= 0x7f)) word += fmt::format("%{:02X}", c);
    }
    if (path && !word.starts_with('/')) word.insert(0, "/");
    return word.empty() ? std::string(fallback) : word;
}

std::string headerLine(std::string_view line, const std::string& key) {
    std::string text;
    for (const char c : line) {
        if (static_cast<unsigned char>(c) >= ' ' || c == '\t') text += c;
    }
    for (std::size_t at = text.find("$KEY"); at != std::string::npos; at = text.find("$KEY", at + key.size())) {
        text.replace(at, 4, key);
    }
    return text;
}

// The input as an HTTP/1.1 request: METHOD \n PATH \n (HEADER \n)* \n BODY.
std::string requestOf(std::string_view input, const std::string& key) {
    std::vector<std::string_view> lines;
    while (lines.size() < 2 || (!lines.back().empty() && lines.size() < 64)) {
        const std::size_t end = input.find('\n');
        lines.push_back(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        if (end == std::string_view::npos) break;
    }
    lines.resize(std::max<std::size_t>(lines.size(), 2));
    std::string request = requestLineWord(lines[0], "GET", false) + " " + requestLineWord(lines[1], "/", true) +
                          " HTTP/1.1\r\nHost: 127.0.0.1:8737\r\n";
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string line = headerLine(lines[i], key);
        if (!line.empty() && keptHeader(line)) request += line + "\r\n";
    }
    return request + fmt::format("Content-Length: {}\r\n\r\n", input.size()) + std::string(input);
}

// The answer's status, headers and body, once a "100 Continue" before it is passed.
void checkAnswer(std::string answer, bool head) {
    while (answer.starts_with("HTTP/1.1 100 ")) answer.erase(0, answer.find("\r\n\r\n") + 4);
    const std::size_t end = answer.find("\r\n\r\n");
    if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12 || end == std::string::npos) fail("no answer", answer);
    const int status = std::atoi(answer.substr(9, 3).c_str());
    const std::string headers = answer.substr(0, end + 2);
    const std::string body = answer.substr(end + 4);
    if (answer.find(outsideMarker) != std::string::npos) fail("a file outside the page's folder was served", answer);
    constexpr std::string_view allowOrigin = "\r\nAccess-Control-Allow-Origin: ";
    if (const std::size_t at = headers.find(allowOrigin); at != std::string::npos) {
        if (headers.compare(at + allowOrigin.size(), 6, "null\r\n") != 0) fail("another origin was allowed", answer);
    }
    if (status < 400 || head || headers.find("\r\nContent-Encoding: ") != std::string::npos) return;
    const nlohmann::json error = nlohmann::json::parse(body, nullptr, false);
    if (!error.is_object() || !error.contains("error") || !error["error"].is_string()) {
        fail("an error without its JSON", answer);
    }
}

// The board as quelmara-board routes it, over a new in-memory board, with one player registered.
class FuzzBoard {
public:
    FuzzBoard()
        : stores_(memoryStores()),
          pool_(board::PoolSettings{{}, {}, 0}),
          api_(stores_, pool_, board::Limits{}),
          origins_({"null"}) {
        api_.serveOn(server_);
        origins_.serveOn(server_);
        if (!board::serveSite(server_, pageFolder().page())) fail("no page's folder", "");
        const std::string answer = server_.answer(
            requestOf("POST\n/api/players\nContent-Type: application/json\n\n{\"name\": \"Fuzzer\"}", ""));
        const nlohmann::json body = nlohmann::json::parse(answer.substr(answer.find("\r\n\r\n") + 4), nullptr, false);
        if (!body.is_object() || !body.contains("key")) fail("the player was not registered", answer);
        key_ = body["key"].get<std::string>();
    }

    void ask(std::string_view input) {
        const std::string request = requestOf(input, key_);
        checkAnswer(server_.answer(request), request.starts_with("HEAD "));
    }

private:
    board::StorePool stores_;
    board::WorkerPool pool_;
    board::BoardApi api_;
    board::CrossOrigin origins_;
    DirectServer server_;
    std::string key_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBoard board;
    board.ask(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
