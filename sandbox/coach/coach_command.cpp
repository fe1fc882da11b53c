#include "coach_command.h"

#include "coach_report.h"

#include <fmt/format.h>

#include <charconv>
#include <string>
#include <vector>

namespace sandbox {

CoachCommand::CoachCommand(Sandbox& sandbox, HistoryDb& history)
    : sandbox_(sandbox), history_(history), commands_(sandbox.host()) {
    commands_.addCommand(
        coachCommand, "sandbox_coach ID: where recorded round ID lost time against par",
        [this](const std::vector<std::string>& words) {
            host::Console& console = sandbox_.host().console();
            std::int64_t id = 0;
            const char* end = words.size() == 2 ? words[1].data() + words[1].size() : nullptr;
            if (!end || std::from_chars(words[1].data(), end, id).ptr != end || id < 1) {
                return console.log("sandbox_coach: usage: sandbox_coach ID, the number of a recorded round");
            }
            const host::Expected<CoachedRound> coached = coachRound(history_, id);
            if (!coached) return console.log(fmt::format("sandbox_coach: {}", coached.error().message));
            for (const std::string& line : coachLines(*coached)) {
                console.log(line);
            }
        });
}

}  // namespace sandbox
