#include "display.h"

#include "display_output.h"
#include "scene_values.h"
#include "seconds_text.h"
#include "training_state.h"

#include <vector_arithmetic.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

struct Colour {
    std::uint8_t red, green, blue, alpha;
};

constexpr Colour yellow = {255, 255, 0, 255};
constexpr Colour replayOrange = {255, 140, 0, 255};
constexpr Colour headingOrange = {255, 80, 0, 255};
constexpr Colour newBestGreen = {50, 160, 0, 255};
// The wedge's green: darker when the wheels hang toward -Y of the tip, as the screen shows it.
constexpr std::uint8_t wedgeGreenTowardMinusY = 64;
constexpr std::uint8_t wedgeGreenOtherwise = 128;

// Arrow offsets in the target's own frame, in world units.
constexpr Vector tipOffset = {80.0f, 0.0f, 0.0f};
constexpr Vector rearLeftOffset = {-20.0f, 20.0f, 0.0f};
constexpr Vector rearRightOffset = {-20.0f, -20.0f, 0.0f};
constexpr Vector wheelMarkOffset = {0.0f, 0.0f, -30.0f};
constexpr Vector sideLeftOffset = {0.0f, 5.0f, 0.0f};
constexpr Vector sideRightOffset = {0.0f, -5.0f, 0.0f};

// Notices go off once the new round is this many ticks old.
constexpr std::int32_t newBestNoticeTicks = 240;
constexpr std::int32_t replayNoticeTicks = 360;
// The help line shows until one of the first three rounds is done in five seconds or less.
constexpr std::int32_t helpLineTicks = 600;

void setColour(const CanvasWrapper& canvas, const Colour& colour) {
    canvas.SetColor(colour.red, colour.green, colour.blue, colour.alpha);
}

void drawText(const CanvasWrapper& canvas, float x, float y, const std::string& text, float scale) {
    canvas.SetPosition(Vector2F{x, y});
    canvas.DrawString(text, scale, scale, false, false);
}

// Projects the arrow's points, in the order of ArrowProjection (display_output.h), which readers
// of the frame rely on, then draws the yellow dart and the green wedge.
void drawArrow(const CanvasWrapper& canvas, const ArrowPoints& arrow) {
    const Vector2 h = canvas.Project(arrow.H);
    const Vector2 t = canvas.Project(arrow.T);
    const Vector2 r1 = canvas.Project(arrow.R1);
    const Vector2 r2 = canvas.Project(arrow.R2);
    const Vector2 w = canvas.Project(arrow.W);
    const Vector2 s1 = canvas.Project(arrow.S1);
    const Vector2 s2 = canvas.Project(arrow.S2);

    setColour(canvas, yellow);
    canvas.DrawLine(t, h);
    canvas.DrawLine(t, r1);
    canvas.DrawLine(t, r2);

    const bool wheelsTowardMinusY = (arrow.W.Y - arrow.T.Y) < 0.0f;
    canvas.SetColor(255, wheelsTowardMinusY ? wedgeGreenTowardMinusY : wedgeGreenOtherwise, 0, 255);
    canvas.DrawLine(w, t);
    canvas.DrawLine(w, s1);
    canvas.DrawLine(w, s2);
}

// The help line, until one of the first three rounds has a best time within its limit.
void drawHelpLine(const CanvasWrapper& canvas, const BestTimes& best) {
    if (best[0] > helpLineTicks && best[1] > helpLineTicks && best[2] > helpLineTicks) {
        // Made once: the line never changes, and the canvas takes a string.
        static const std::string help = helpLine;
        setColour(canvas, yellow);
        drawText(canvas, 150.0f, 220.0f, help, 2.0f);
    }
}

// Hides each notice once the new round is old enough.
void runNoticeTimers() {
    if (trainingState.roundTicks > newBestNoticeTicks) trainingState.showNewBest = false;
    if (trainingState.roundTicks > replayNoticeTicks) trainingState.showReplayNotice = false;
}

// The replay notice, with the last round's time, while it shows.
void drawReplayNotice(const CanvasWrapper& canvas) {
    if (trainingState.showReplayNotice) {
        setColour(canvas, replayOrange);
        drawText(canvas, 500.0f, 50.0f,
                 replayNoticeText + secondsText(static_cast<double>(trainingState.lastRoundSeconds)) + "s", 3.0f);
    }
}

// The best-times table under its heading, the current round's row marked.
void drawBestTimesTable(const CanvasWrapper& canvas, const BestTimes& best) {
    setColour(canvas, headingOrange);
    drawText(canvas, 1.0f, 260.0f, tableHeading, 2.0f);

    setColour(canvas, yellow);
    // One buffer for all rows: it keeps its room from row to row.
    std::string row;
    for (std::size_t i = 0; i < best.size(); ++i) {
        const bool current = static_cast<std::int32_t>(i) == trainingState.packIndex;
        row = current ? currentRowMarker : "";
        row += rowLabel;
        row += std::to_string(i + 1);
        row += ": ";
        row += secondsText(bestTimeSeconds(best[i]));
        drawText(canvas, 1.0f, 300.0f + 20.0f * static_cast<float>(i), row, 1.0f);
    }
}

// The new-best notice while it shows.
void drawNewBestNotice(const CanvasWrapper& canvas) {
    if (trainingState.showNewBest) {
        setColour(canvas, newBestGreen);
        drawText(canvas, 1.0f, 490.0f, newBestText, 5.0f);
    }
}

}  // namespace

ArrowPoints computeArrowPoints(const Quaternion& target) {
    ArrowPoints points;
    points.H = holdPoint;
    points.T = rotateVector(tipOffset, target) + holdPoint;
    points.R1 = rotateVector(rearLeftOffset, target) + holdPoint;
    points.R2 = rotateVector(rearRightOffset, target) + holdPoint;
    points.W = points.T + rotateVector(wheelMarkOffset, target);
    points.S1 = points.T + rotateVector(sideLeftOffset, target);
    points.S2 = points.T + rotateVector(sideRightOffset, target);
    return points;
}

double bestTimeSeconds(std::int32_t ticks) {
    float seconds = ticksInSeconds(ticks);
    seconds = seconds * 1000.0f;
    seconds = std::round(seconds);
    seconds = seconds / 1000.0f;
    return static_cast<double>(seconds);
}

void drawDisplay(const CanvasWrapper& canvas, const ArrowPoints& arrow) {
    drawArrow(canvas, arrow);
    const BestTimes& best = trainingState.bestTimes;
    drawHelpLine(canvas, best);
    runNoticeTimers();
    drawReplayNotice(canvas);
    if (trainingState.trainingMode != DefaultPack) return;
    drawBestTimesTable(canvas, best);
    drawNewBestNotice(canvas);
}
