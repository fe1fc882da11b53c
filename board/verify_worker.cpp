#include "verify_worker.h"

#include "code_text.h"
#include "run_verifier.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

namespace board {

namespace {

bool writeAll(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(workerAnswers, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

std::string answerFor(sandbox::RunVerifier& verifier, const std::string& code) {
    const host::Expected<sandbox::VerifiedRun> run = sandbox::verifyRunCode(verifier, code);
    if (!run) return fmt::format("no {}\n", oneLine(run.error().message));
    return fmt::format("ok {} {} {} {}\n", run->mode, run->packRound, run->difficulty, run->ticks);
}

}  // namespace

int runVerifyWorker(const std::filesystem::path& plugin) {
    std::FILE* requests = ::fdopen(workerRequests, "rb");
    if (!requests) return 1;
    host::Expected<std::unique_ptr<sandbox::RunVerifier>> verifier = sandbox::RunVerifier::load(plugin);
    if (!verifier) {
        static_cast<void>(writeAll(fmt::format("no {}\n", oneLine(verifier.error().message))));
        return 1;
    }
    if (!writeAll("ready\n")) return 1;
    unsigned long long size = 0;
    while (std::fscanf(requests, "%llu", &size) == 1 && std::fgetc(requests) == '\n') {
        if (size > sandbox::longestRunCodeText) return 1;
        std::string code(static_cast<std::size_t>(size), '\0');
        if (size > 0 && std::fread(code.data(), 1, code.size(), requests) != code.size()) return 1;
        if (!writeAll(answerFor(**verifier, code))) return 1;
    }
    return 0;
}

}  // namespace board
