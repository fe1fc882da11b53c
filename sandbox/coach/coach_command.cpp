#include "coach_command.h"

#include "path_text.h"

#include <fmt/format.h>

#include <charconv>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

CoachCommand::CoachCommand(Sandbox& sandbox, HistoryDb& history)
    : sandbox_(sandbox), history_(history), work_(std::make_shared<CoachWork>()), commands_(sandbox.host()) {
    job_.setPriority(WorkerPriority::Background);  // only the window leaves it running, and no frame waits
    sandbox_.addPendingResults(this);
    commands_.addCommand(coachCommand, "sandbox_coach ID: where recorded round ID lost time against par",
                         [this](const std::vector<std::string>& words) {
                             std::int64_t id = 0;
                             const char* end = words.size() == 2 ? words[1].data() + words[1].size() : nullptr;
                             if (!end || std::from_chars(words[1].data(), end, id).ptr != end || id < 1) {
                                 return sandbox_.host().console().log(
                                     "sandbox_coach: usage: sandbox_coach ID, the number of a recorded round");
                             }
                             coach(id);
                         });
}

CoachCommand::~CoachCommand() { sandbox_.removePendingResults(this); }

void CoachCommand::coach(std::int64_t id) {
    if (sandbox_.waitsForResults()) return say(coachRound(history_, id));
    if (job_.pending()) return queued_.push_back(id);
    start(id);
}

void CoachCommand::start(std::int64_t id) {
    work_->id = id;
    job_.start([work = work_, path = history_.path()] { coachOnOwnConnection(*work, path); });
}

void CoachCommand::takeResults(bool wait) {
    while (job_.pending() && (wait || job_.done())) {
        job_.finish();
        const host::Expected<CoachedRound> coached = std::exchange(work_->outcome, host::failure(""));
        if (!queued_.empty()) {
            start(queued_.front());
            queued_.pop_front();
        }
        say(coached);
    }
}

void CoachCommand::say(const host::Expected<CoachedRound>& coached) {
    host::Console& console = sandbox_.host().console();
    if (!coached) return console.log(fmt::format("sandbox_coach: {}", coached.error().message));
    for (const std::string& line : coachLines(*coached)) console.log(line);
}

}  // namespace sandbox
