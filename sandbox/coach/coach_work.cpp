#include "coach_work.h"

#include "path_text.h"

#include <fmt/format.h>

#include <string>

namespace sandbox {

void coachOnOwnConnection(CoachWork& work, const std::filesystem::path& path) {
    if (!work.history) {
        std::string unreadable;
        work.history = HistoryDb::openForReading(path, [&unreadable](const std::string& line) { unreadable = line; });
        if (!work.history) {
            work.outcome =
                host::failure(unreadable.empty() ? fmt::format("History: cannot read {}", utf8Text(path)) : unreadable);
            return;
        }
    }
    work.outcome = coachRound(*work.history, work.id);
}

}  // namespace sandbox
