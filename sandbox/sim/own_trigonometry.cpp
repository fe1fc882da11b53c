#include "own_trigonometry.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace sandbox::trig {

namespace {

// pi / 2 in three parts whose products with a whole number of up to 20 bits are exact.
constexpr double halfPiHigh = 1.57079632673412561417e+00;
constexpr double halfPiMiddle = 6.07710050650619224932e-11;
constexpr double halfPiLow = 2.02226624879595063154e-21;
// Beyond this many radians the argument is first brought into one turn with fmod (exact).
constexpr double reducedDirectlyUpTo = 1048576.0;
constexpr double twoPi = 2.0 * std::numbers::pi;

// sin(r) and cos(r) for |r| <= pi/4 by their Taylor series, to the term below half a unit in the
// last place there.
double sineNearZero(double r) {
    const double r2 = r * r;
    double sum = 1.0 / 121645100408832000.0;  // 1/19!
    sum = -1.0 / 355687428096000.0 + r2 * sum;
    sum = 1.0 / 1307674368000.0 + r2 * sum;
    sum = -1.0 / 6227020800.0 + r2 * sum;
    sum = 1.0 / 39916800.0 + r2 * sum;
    sum = -1.0 / 362880.0 + r2 * sum;
    sum = 1.0 / 5040.0 + r2 * sum;
    sum = -1.0 / 120.0 + r2 * sum;
    sum = 1.0 / 6.0 + r2 * sum;
    return r - r * r2 * sum;
}

double cosineNearZero(double r) {
    const double r2 = r * r;
    double sum = 1.0 / 6402373705728000.0;  // 1/18!
    sum = -1.0 / 20922789888000.0 + r2 * sum;
    sum = 1.0 / 87178291200.0 + r2 * sum;
    sum = -1.0 / 479001600.0 + r2 * sum;
    sum = 1.0 / 3628800.0 + r2 * sum;
    sum = -1.0 / 40320.0 + r2 * sum;
    sum = 1.0 / 720.0 + r2 * sum;
    sum = -1.0 / 24.0 + r2 * sum;
    sum = 0.5 + r2 * sum;
    return 1.0 - r2 * sum;
}

// x as r + q * pi/2 with |r| <= about pi/4; the quarter turns q modulo 4.
struct Reduced {
    double r;
    int quarter;
};

Reduced reduce(double x) {
    if (std::fabs(x) > reducedDirectlyUpTo) x = std::fmod(x, twoPi);
    const double quarters = std::nearbyint(x * (2.0 / std::numbers::pi));
    const double r = ((x - quarters * halfPiHigh) - quarters * halfPiMiddle) - quarters * halfPiLow;
    const auto wholeQuarters = static_cast<long long>(quarters);
    return {r, static_cast<int>(((wholeQuarters % 4) + 4) % 4)};
}

// atan(t) for 0 <= t <= 1: halved twice (atan t = 2 atan(t / (1 + sqrt(1 + t^2)))) to at most
// tan(pi/16), then its series.
double arcTangentToOne(double t) {
    for (int halving = 0; halving < 2; ++halving) t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double t2 = t * t;
    double sum = 0.0;
    for (int term = 12; term >= 1; --term) {
        const double coefficient = (term % 2 == 0 ? 1.0 : -1.0) / static_cast<double>(2 * term + 1);
        sum = coefficient + t2 * sum;
    }
    return 4.0 * (t + t * t2 * sum);
}

}  // namespace

double sin(double x) {
    if (std::isnan(x) || std::isinf(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return x;  // keeps the sign of a zero
    const Reduced reduced = reduce(x);
    switch (reduced.quarter) {
        case 0:
            return sineNearZero(reduced.r);
        case 1:
            return cosineNearZero(reduced.r);
        case 2:
            return -sineNearZero(reduced.r);
        default:
            return -cosineNearZero(reduced.r);
    }
}

double cos(double x) {
    if (std::isnan(x) || std::isinf(x)) return std::numeric_limits<double>::quiet_NaN();
    const Reduced reduced = reduce(x);
    switch (reduced.quarter) {
        case 0:
            return cosineNearZero(reduced.r);
        case 1:
            return -sineNearZero(reduced.r);
        case 2:
            return -cosineNearZero(reduced.r);
        default:
            return sineNearZero(reduced.r);
    }
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    const double ay = std::fabs(y), ax = std::fabs(x);
    double angle = 0.0;
    if (ay == 0.0 && ax == 0.0) {
        angle = 0.0;
    } else if (ay <= ax) {
        angle = std::isinf(ax) ? (std::isinf(ay) ? std::numbers::pi / 4.0 : 0.0) : arcTangentToOne(ay / ax);
    } else {
        angle = std::numbers::pi / 2.0 -
                (std::isinf(ay) ? (std::isinf(ax) ? std::numbers::pi / 4.0 : 0.0) : arcTangentToOne(ax / ay));
    }
    if (std::signbit(x)) angle = std::numbers::pi - angle;
    return std::signbit(y) ? -angle : angle;
}

double asin(double x) {
    if (std::isnan(x) || std::fabs(x) > 1.0) return std::numeric_limits<double>::quiet_NaN();
    return atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

}  // namespace sandbox::trig
