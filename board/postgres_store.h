// The board in a PostgreSQL database (libpq), for any number of servers on any number of machines
// sharing it: `--db postgresql://...`. Every statement is prepared once a connection is made; a
// lost connection is made again (and its statements prepared again) before one more try of a
// reading statement (an addition fails instead: it may have been committed).
#pragma once

#include "board_store.h"
#include "postgres_rows.h"

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

namespace board {

class PostgresStore final : public BoardStore {
public:
    // Connects to the database the URL names and brings its schema to this version.
    [[nodiscard]] static host::Expected<std::unique_ptr<BoardStore>> open(const std::string& url);
    explicit PostgresStore(PGconn* connection) : connection_(connection) {}
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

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
    // A statement's result: its rows' text values, row by row.
    using Rows = PostgresRows;
    [[nodiscard]] host::Expected<> migrate();
    [[nodiscard]] host::Expected<> prepareAll();
    // The statement, tried once more on a connection made again where it was lost (a reading
    // one; an addition only where `retry` says).
    enum class Retry {
        no,
        yes
    };
    [[nodiscard]] host::Expected<Rows> run(const char* name, const std::vector<std::string>& values,
                                           Retry retry = Retry::yes);
    [[nodiscard]] host::Expected<Rows> runOnce(const char* name, const std::vector<std::string>& values);

    PGconn* connection_;
};

}  // namespace board
