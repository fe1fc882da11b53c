// The success check's arithmetic on its own, as the plugin and the sandbox's par search share it.
#include "orientation_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr Rotator row0Target = {5072, -16384, 0};

OrientationErrors errorsBetween(const Rotator& target, const Rotator& car) {
    return orientationErrors(bodyDirections(rotatorToQuaternion(target)), bodyDirections(rotatorToQuaternion(car)));
}

TEST(OrientationCheck, BothErrorsMustBeWithinTheDifficultysMargin) {
    struct Case {
        const char* what;
        Rotator target, car;
        int difficulty;
        bool within;
    };
    const Case cases[] = {
        // The underside dotted with itself rounds to 1.00000012: no number, so no success even
        // at a margin of a half turn.
        {"exact row 0 target", row0Target, row0Target, 100, false},
        {"one unit of roll off row 0", row0Target, {5072, -16384, -1}, 14, true},
        {"one unit of roll off row 0, no margin", row0Target, {5072, -16384, -1}, 0, false},
        // A quarter turn of yaw moves only the nose, a quarter turn of roll only the underside.
        {"nose a quarter turn off, margin below it", {0, 16384, 0}, {0, 0, 0}, 49, false},
        {"nose a quarter turn off, margin above it", {0, 16384, 0}, {0, 0, 0}, 51, true},
        {"underside a quarter turn off, margin below it", {0, 0, 16384}, {0, 0, 0}, 49, false},
        {"underside a quarter turn off, margin above it", {0, 0, 16384}, {0, 0, 0}, 51, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withinMargin(errorsBetween(c.target, c.car), marginForDifficulty(c.difficulty)), c.within) << c.what;
    }
    EXPECT_TRUE(std::isnan(errorsBetween(row0Target, row0Target).underside)) << "the arc cosine is not clamped";
}

TEST(OrientationCheck, TheMarginIsAStrictBoundAndNoNumberFailsIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float margin = 0.5f;
    const float justBelow = std::nextafter(margin, 0.0f);
    struct Case {
        OrientationErrors errors;
        bool within;
    };
    const Case cases[] = {
        {{justBelow, justBelow}, true}, {{margin, justBelow}, false}, {{justBelow, margin}, false},
        {{nan, 0.0f}, false},           {{0.0f, nan}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withinMargin(c.errors, margin), c.within) << c.errors.nose << " " << c.errors.underside;
        EXPECT_FALSE(withinMargin(c.errors, nan)) << "no margin accepts nothing";
    }
}

}  // namespace
