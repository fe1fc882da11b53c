#include "display_reader.h"

#include "console.h"
#include "display_output.h"

#include <string>

namespace sandbox {

namespace {

// The best-times row of the pack round being played; its number follows.
const std::string markedRowStart = std::string(currentRowMarker) + rowLabel;

}  // namespace

DrawnDisplay DisplayReader::read(const host::RecordingCanvas& canvas) {
    DrawnDisplay drawn;
    projected_.clear();
    for (const host::CanvasCall& call : canvas.calls()) {
        if (call.kind == host::CanvasCall::Kind::Project) projected_.push_back(call.world);
        if (call.kind != host::CanvasCall::Kind::DrawString) continue;
        drawn.newBest = drawn.newBest || call.text == newBestText;
        drawn.replay = drawn.replay || call.text.rfind(replayNoticeText, 0) == 0;
        if (call.text.rfind(markedRowStart, 0) == 0) {
            drawn.markedRow = host::clampedLeadingIntOrZero(call.text.substr(markedRowStart.size()));
        }
    }
    drawn.arrow = arrowFromProjections(projected_);
    return drawn;
}

}  // namespace sandbox
