// One quelmara-board the load runs against, on 127.0.0.1 and a port fixed for its life, so that
// clients find it again once it is killed (kill -9) and started afresh on the same database.
// Its standard output comes through a pipe, read up to the listening line; the rest of what it
// says goes to a file in the scratch folder.
#pragma once

#include "failure.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace board_load {

class BoardProcess {
public:
    // The server's arguments after --listen and --port; its log files go in `folder`.
    BoardProcess(std::filesystem::path program, std::vector<std::string> arguments, std::filesystem::path folder,
                 int port);
    ~BoardProcess();
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    // Starts it and waits (two minutes at most) for its listening line; the time from the exec to
    // the line is startUp().
    [[nodiscard]] host::Expected<> start();
    // kill -9, and its end waited for.
    void kill();
    // Its verifying workers (children of any of its threads).
    [[nodiscard]] std::vector<pid_t> workers() const;
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::chrono::microseconds startUp() const { return startUp_; }
    // What every start of it said on its standard error.
    [[nodiscard]] std::string log() const;

private:
    [[nodiscard]] host::Expected<> spawn(int output);

    std::filesystem::path program_;
    std::vector<std::string> arguments_;
    std::filesystem::path folder_;
    int port_;
    int starts_ = 0;
    pid_t pid_ = -1;
    std::chrono::microseconds startUp_{0};
};

// A port on 127.0.0.1 that was free a moment ago.
[[nodiscard]] host::Expected<int> freePort();

}  // namespace board_load
