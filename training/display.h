// The heads-up display: the target arrow around the held car and the texts over the view.
#pragma once

#include "rotation_math.h"

#include <pluginsdk.h>

#include <string>

// The arrow's world points: a dart from the hold point H to the tip T with rear corners R1 and
// R2, and a wedge on the tip hanging toward the target's wheels (W) between S1 and S2.
struct ArrowPoints {
    Vector H, T, R1, R2, W, S1, S2;
};

// The arrow for a target quaternion, with the car held at the hold point.
ArrowPoints computeArrowPoints(const Quaternion& target);

// Draws the arrow and the texts for the current training state, and runs the two timers that
// hide the notices. Call once per frame, last, after any round setup of that frame.
void drawDisplay(const CanvasWrapper& canvas, const ArrowPoints& arrow);

// A best time in ticks as the table shows it: seconds rounded to the millisecond in single
// precision, halves away from zero.
double bestTimeSeconds(std::int32_t ticks);
