// A verifying worker: `quelmara-board --verify-worker`, started by the server's pool
// (worker_pool.h). It loads the plugin once, says "ready", then for each run code it reads
// answers one line: "ok MODE ROW DIFFICULTY TICKS" or "no REASON". This is the only code of the
// board that loads the plugin.
//   request  "SIZE\n" then SIZE bytes of the code's text
//   answer   one line
#pragma once

#include <filesystem>

namespace board {

// The file descriptors a worker reads its requests from and writes its answers to.
inline constexpr int workerRequests = 3;
inline constexpr int workerAnswers = 4;

// Serves requests until its input ends; the program's exit code.
int runVerifyWorker(const std::filesystem::path& plugin);

}  // namespace board
