// `sandbox_coach ID` at the console: coach_report.h's lines for recorded round ID.
//
// Where the sandbox waits for a command's work (headless runs, builds without threads) the lines
// come at once, read on the sandbox's own connection. In the window the round is read and played
// against par on a worker, on a connection of its own, and its lines come on the first frame that
// finds it done; a round asked for meanwhile waits its turn, and is coached next.
#pragma once

#include "coach_report.h"
#include "coach_work.h"
#include "history_db.h"
#include "sandbox.h"

#include "background_job.h"
#include "command_owner.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace sandbox {

inline constexpr char coachCommand[] = "sandbox_coach";

class CoachCommand : public PendingResults {
public:
    // Registers the console command until this object goes; `history` must outlive it.
    CoachCommand(Sandbox& sandbox, HistoryDb& history);
    ~CoachCommand() override;
    CoachCommand(const CoachCommand&) = delete;
    CoachCommand& operator=(const CoachCommand&) = delete;

    void takeResults(bool wait) override;

private:
    void coach(std::int64_t id);
    void start(std::int64_t id);
    void say(const host::Expected<CoachedRound>& coached);

    Sandbox& sandbox_;
    HistoryDb& history_;
    BackgroundJob job_;
    std::shared_ptr<CoachWork> work_;  // what the worker hands back
    std::deque<std::int64_t> queued_;  // asked for while another is coached, in turn
    host::CommandOwner commands_;      // last: the command goes before anything it uses
};

}  // namespace sandbox
