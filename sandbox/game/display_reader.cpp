#include "display_reader.h"

#include "console.h"
#include "display_output.h"

#include <string>
#include <string_view>

namespace sandbox {

namespace {

// The best-times row of the pack round being played; its number follows.
const std::string markedRowStart = std::string(currentRowMarker) + rowLabel;
// The notices, measured once rather than on every text of every frame.
constexpr std::string_view newBest = newBestText;
constexpr std::string_view replayNotice = replayNoticeText;

}  // namespace

DrawnDisplay DisplayReader::read(const host::RecordingCanvas& canvas) {
    DrawnDisplay drawn;
    projected_.clear();
    for (const host::CanvasCall& call : canvas.calls()) {
        if (call.kind == host::CanvasCall::Kind::Project) projected_.push_back(call.world);
        if (call.kind != host::CanvasCall::Kind::DrawString) continue;
        const std::string_view text = call.text;
        drawn.newBest = drawn.newBest || text == newBest;
        drawn.replay = drawn.replay || text.starts_with(replayNotice);
        if (text.starts_with(markedRowStart)) {
            drawn.markedRow = host::clampedLeadingIntOrZero(text.substr(markedRowStart.size()));
        }
    }
    drawn.arrow = arrowFromProjections(projected_);
    return drawn;
}

}  // namespace sandbox
