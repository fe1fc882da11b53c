// Reads the plugin's heads-up display off the recording canvas, as a player reads it off the
// screen: the arrow it drew, the best-times row it marks and the notices it shows.
#pragma once

#include "feedback_steering.h"

#include "recording_canvas.h"

#include <optional>
#include <vector>

namespace sandbox {

// What one frame's display showed.
struct DrawnDisplay {
    std::optional<ArrowView> arrow;  // nothing when the frame drew no arrow
    int markedRow = 0;               // the pack row the table marks, 1 to 10; 0 when it marks none
    bool newBest = false;            // the new-best notice
    bool replay = false;             // the replay notice
};

class DisplayReader {
public:
    // What the canvas's last frame shows.
    [[nodiscard]] DrawnDisplay read(const host::RecordingCanvas& canvas);

private:
    std::vector<Vector> projected_;  // the last frame's projected points, kept for its room
};

}  // namespace sandbox
