// The board in one SQLite file (WAL), for a board on one machine: `--db sqlite:PATH`.
#pragma once

#include "board_store.h"
#include "statement.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>

namespace board {

class SqliteStore final : public BoardStore {
public:
    // Opens (making it where there is none) the file and brings its schema to this version.
    [[nodiscard]] static host::Expected<std::unique_ptr<BoardStore>> open(const std::filesystem::path& file);
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    host::Expected<std::optional<std::int64_t>> addPlayer(const std::string& name, const std::string& nameKey,
                                                          const std::string& keyHash) override;
    host::Expected<std::optional<KeyOwner>> playerByKeyHash(const std::string& keyHash) override;
    host::Expected<std::optional<std::int64_t>> playerByName(const std::string& nameKey, std::string& name) override;
    host::Expected<std::int64_t> addRun(const NewRun& run) override;
    host::Expected<int> rankOf(std::int64_t player, int packRow, int difficulty, int ticks) override;
    host::Expected<std::vector<BoardEntry>> top(int packRow, int difficulty) override;
    host::Expected<std::vector<PackTotal>> packTotals(int difficulty) override;
    host::Expected<std::optional<std::string>> runCode(std::int64_t run) override;
    host::Expected<std::vector<PlayerBest>> bestsOf(std::int64_t player) override;
    host::Expected<std::string> changeMark() override;

private:
    // One of the board's statements, prepared once for the connection's life; reset (its
    // bindings cleared, its read ended, an addition committed) as the use ends.
    class Use {
    public:
        explicit Use(sandbox::Statement& statement) : statement_(statement) {}
        ~Use() { statement_.reset(); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        sandbox::Statement* operator->() const { return &statement_; }

    private:
        sandbox::Statement& statement_;
    };
    [[nodiscard]] Use use(const char* text);
    [[nodiscard]] host::Expected<> migrate();
    [[nodiscard]] host::Failure failed() const;

    sqlite3* db_;
    std::map<const char*, std::unique_ptr<sandbox::Statement>> prepared_;  // by the text's address
    // What this connection has added: PRAGMA data_version counts only other connections' commits.
    std::int64_t ownChanges_ = 0;
};

}  // namespace board
