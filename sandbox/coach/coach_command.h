// `sandbox_coach ID` at the console: coach_report.h's lines for recorded round ID.
#pragma once

#include "history_db.h"
#include "sandbox.h"

#include "command_owner.h"

namespace sandbox {

inline constexpr char coachCommand[] = "sandbox_coach";

class CoachCommand {
public:
    // Registers the console command until this object goes; `history` must outlive it.
    CoachCommand(Sandbox& sandbox, HistoryDb& history);

private:
    Sandbox& sandbox_;
    HistoryDb& history_;
    host::CommandOwner commands_;  // last: the command goes before anything it uses
};

}  // namespace sandbox
