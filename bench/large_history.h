// Histories of many rounds for the benchmarks, made once per run in the temporary folder.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

// The benchmarks' folder in the temporary folder, made when missing.
std::filesystem::path benchFolder();
// Removes a history file and its WAL companions.
void fresh(const std::filesystem::path& path);
// Says a history's line on standard error.
void say(const std::string& line);

// A history of `rounds` one-second rounds of the pack, rows in turn, in sessions of 200 rounds
// three seconds apart with an hour between sessions; made on the first call for that count and
// kept for the run. Empty when it cannot be made (the reason said).
const std::filesystem::path& largeHistory(int rounds);

}  // namespace bench
