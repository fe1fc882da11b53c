// The sine, cosine and arc functions the sandbox's simulation and its autopilot compute with,
// made of IEEE 754's exactly rounded operations alone (+, -, *, /, sqrt, fmod), so that every
// build gets the same last bit from the same argument. The C libraries' own (glibc's, MinGW's
// msvcrt's, emscripten's musl's) each round their last bit their own way, which would let a run
// recorded on one build turn the car a hair differently when played on another.
//
// Each is within a few units in the last place of the true value; NaN gives NaN.
#pragma once

namespace sandbox::trig {

double sin(double x);
double cos(double x);
// The angle of (x, y) from the +x axis, -pi to pi, as std::atan2 gives it for finite arguments
// (atan2(0, 0) is 0; the signs of zeros are kept).
double atan2(double y, double x);
// The arc sine of x in -1..1, -pi/2 to pi/2.
double asin(double x);

}  // namespace sandbox::trig
