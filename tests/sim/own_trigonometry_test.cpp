// The simulation's own trigonometry against the C library's: within a few units in the last place
// over the arguments the simulation meets and beyond, and the same at the special values.
#include "own_trigonometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace {

// Units in the last place of the larger of the two, or of the smallest normal number near zero.
double ulpsApart(double mine, double library) {
    const double scale = std::max({std::fabs(mine), std::fabs(library), std::numeric_limits<double>::min()});
    return std::fabs(mine - library) / (scale * std::numeric_limits<double>::epsilon());
}

TEST(OwnTrigonometry, AgreesWithTheLibraryToAFewUnitsInTheLastPlace) {
    constexpr double mostUlps = 4.0;
    std::mt19937_64 draws(36);
    std::uniform_real_distribution<double> turn(-4.0 * std::numbers::pi, 4.0 * std::numbers::pi);
    std::uniform_real_distribution<double> far(-2.0e5, 2.0e5);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = i % 4 == 0 ? far(draws) : turn(draws);
        // Near a zero of the function the true value is tiny: compared against the argument's size.
        EXPECT_LE(std::fabs(sandbox::trig::sin(x) - std::sin(x)), 4e-16 * std::max(1.0, std::fabs(x) / 1e3)) << x;
        EXPECT_LE(std::fabs(sandbox::trig::cos(x) - std::cos(x)), 4e-16 * std::max(1.0, std::fabs(x) / 1e3)) << x;
        const double y = unit(draws), z = unit(draws);
        EXPECT_LE(ulpsApart(sandbox::trig::atan2(y, z), std::atan2(y, z)), mostUlps) << y << " " << z;
        EXPECT_LE(ulpsApart(sandbox::trig::asin(y), std::asin(y)), mostUlps) << y;
        const double small = y * 1e-3;
        EXPECT_LE(ulpsApart(sandbox::trig::sin(small), std::sin(small)), mostUlps) << small;
        EXPECT_LE(ulpsApart(sandbox::trig::cos(small), std::cos(small)), mostUlps) << small;
    }
}

TEST(OwnTrigonometry, SpecialValuesAreTheLibrarys) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double arguments[] = {0.0, -0.0, 1.0, -1.0, infinity, -infinity, 1e-300, -1e-300};
    for (const double y : arguments) {
        for (const double x : arguments) {
            const double mine = sandbox::trig::atan2(y, x), library = std::atan2(y, x);
            EXPECT_LE(ulpsApart(mine, library), 1.0) << y << " " << x;
            EXPECT_EQ(std::signbit(mine), std::signbit(library)) << y << " " << x;
        }
    }
    EXPECT_EQ(sandbox::trig::sin(0.0), 0.0);
    EXPECT_TRUE(std::signbit(sandbox::trig::sin(-0.0)));
    EXPECT_EQ(sandbox::trig::cos(0.0), 1.0);
    EXPECT_EQ(sandbox::trig::asin(1.0), std::numbers::pi / 2.0);
    EXPECT_EQ(sandbox::trig::asin(-1.0), -std::numbers::pi / 2.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double bad : {nan, infinity, -infinity}) {
        EXPECT_TRUE(std::isnan(sandbox::trig::sin(bad)));
        EXPECT_TRUE(std::isnan(sandbox::trig::cos(bad)));
    }
    EXPECT_TRUE(std::isnan(sandbox::trig::atan2(nan, 1.0)));
    EXPECT_TRUE(std::isnan(sandbox::trig::asin(1.5)));
}

}  // namespace
