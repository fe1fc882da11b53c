// What the display hands the canvas, for the display itself and for programs that read a
// recorded frame (the sandbox): the texts it draws and the order in which it projects the
// arrow's points.
#pragma once

#include <cstddef>

// The texts. The replay notice is followed by the last round's seconds and "s"; a row of the
// best-times table is "Orientation <n>: <seconds>", led by the current-row marker on the round
// being played.
inline constexpr char helpLine[] = "Align the front of your car with the yellow arrow, wheels toward orange.";
inline constexpr char replayNoticeText[] = "Replaying round, your time was ";
inline constexpr char tableHeading[] = "Best Times";
inline constexpr char newBestText[] = "New Personal Best!";
inline constexpr char currentRowMarker[] = "--";
inline constexpr char rowLabel[] = "Orientation ";

// Each frame with an arrow starts with one Project call per arrow point, in this order (the
// points of ArrowPoints, display.h).
enum ArrowProjection : std::size_t {
    projectedHold = 0,
    projectedTip = 1,
    projectedRearLeft = 2,
    projectedRearRight = 3,
    projectedWheelMark = 4,
    projectedSideLeft = 5,
    projectedSideRight = 6,
    projectedArrowPoints = 7,  // how many there are
};
