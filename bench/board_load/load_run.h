// One run of the load: the storage (a private PostgreSQL where asked), the board filled where
// asked, the servers, the clients and the faults for the time given, then the figures and the
// checks. Each figure is printed as one line; each failed check as one line starting "FAIL:".
#pragma once

#include "board_database.h"
#include "board_process.h"
#include "load_options.h"
#include "private_postgres.h"
#include "tally.h"

#include <memory>
#include <string>
#include <vector>

namespace board_load {

// The exit code where the storage asked for cannot be had here (ctest's skip).
inline constexpr int unavailableExit = 77;

class LoadRun {
public:
    explicit LoadRun(LoadOptions options);
    ~LoadRun();
    LoadRun(const LoadRun&) = delete;
    LoadRun& operator=(const LoadRun&) = delete;

    // The program's exit code: 0 where every check held, 1 where one failed or the run could not
    // be made, unavailableExit where PostgreSQL cannot be started here.
    [[nodiscard]] int run();

private:
    [[nodiscard]] host::Expected<std::string> storage();
    [[nodiscard]] host::Expected<> startServers(const std::string& db);
    // The storage, filled where asked, and the servers on it.
    [[nodiscard]] host::Expected<> prepare();
    // The clients and the faults; what went wrong with a fault goes to `failures`.
    [[nodiscard]] Tally load(std::vector<std::string>& failures);
    void report(const Tally& tally) const;
    [[nodiscard]] std::vector<std::string> checks(const Tally& tally);
    [[nodiscard]] std::vector<int> ports() const;

    LoadOptions options_;
    bool ownFolder_ = false;
    std::unique_ptr<PrivatePostgres> postgres_;
    std::unique_ptr<BoardDatabase> database_;
    std::vector<std::unique_ptr<BoardProcess>> servers_;
    std::vector<std::string> events_;
    double loadSeconds_ = 0;
};

}  // namespace board_load
