// The player's name and key at each board they named themself at, kept in a file of their own
// beside the player's settings (the configuration file's folder, "NAME.board-keys.json" after the
// configuration file's NAME.cfg). The file is the player's alone: made with mode 0600, never
// readable by others even while it is written, and written again with that mode every time. The
// key is never put on the console or in a log.
#pragma once

#include "failure.h"

#include <filesystem>
#include <optional>
#include <string>

namespace sandbox {

struct BoardIdentity {
    std::string name;
    std::string key;
};

// The keys' file that goes with the configuration file `config`.
[[nodiscard]] std::filesystem::path boardKeysFile(const std::filesystem::path& config);

class BoardKeys {
public:
    explicit BoardKeys(std::filesystem::path file) : file_(std::move(file)) {}

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }
    // The name and key kept for the board at `board` (its address as BoardAddress::text writes
    // it); nothing where none is kept there; or why the file cannot be read.
    [[nodiscard]] host::Expected<std::optional<BoardIdentity>> find(const std::string& board) const;
    // Keeps them for the board, in place of any kept for it before; or says why they could not be
    // written (the file is then as it was).
    [[nodiscard]] host::Expected<> keep(const std::string& board, const BoardIdentity& identity) const;

private:
    const std::filesystem::path file_;
};

}  // namespace sandbox
