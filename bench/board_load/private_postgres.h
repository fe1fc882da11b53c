// A PostgreSQL 15 of the load's own (Debian's postgresql-15): initdb in a folder under /tmp,
// pg_ctl on a socket there, run as the postgres user (which needs root), stopped at the end.
#pragma once

#include "failure.h"

#include <filesystem>
#include <optional>
#include <string>

namespace board_load {

class PrivatePostgres {
public:
    PrivatePostgres() = default;
    ~PrivatePostgres();
    PrivatePostgres(const PrivatePostgres&) = delete;
    PrivatePostgres& operator=(const PrivatePostgres&) = delete;

    // Why no PostgreSQL can be started here, or nullopt.
    [[nodiscard]] static std::optional<std::string> unavailable();
    // Makes the cluster and starts it, or says why it cannot be here.
    [[nodiscard]] host::Expected<> start();
    // pg_ctl restart: every connection to it is cut.
    [[nodiscard]] host::Expected<> restart();
    // A new, empty database's URL.
    [[nodiscard]] host::Expected<std::string> database(const std::string& name);

private:
    [[nodiscard]] host::Expected<> pgCtl(const std::string& action);

    std::filesystem::path folder_;
    bool started_ = false;
};

}  // namespace board_load
