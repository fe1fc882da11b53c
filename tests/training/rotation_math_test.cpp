// The rotation arithmetic, bit for bit where the values are known, and by direction otherwise.
#include "rotation_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// "About": the bounds are a unit short of a half turn in places, about 1e-4 off.
constexpr float near = 2e-4f;

void expectNear(const Vector& actual, const Vector& expected) {
    EXPECT_NEAR(actual.X, expected.X, near);
    EXPECT_NEAR(actual.Y, expected.Y, near);
    EXPECT_NEAR(actual.Z, expected.Z, near);
}

TEST(RotatorToQuaternion, ZeroRotationHasANegativeZeroY) {
    const Quaternion q = rotatorToQuaternion({0, 0, 0});
    EXPECT_EQ(std::bit_cast<std::uint32_t>(q.X), 0x00000000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(q.Y), 0x80000000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(q.Z), 0x00000000u);
    EXPECT_EQ(q.W, 1.0f);
    const Vector v = {3.5f, -2.25f, 7.0f};
    const Vector turned = rotateVector(v, q);
    EXPECT_EQ(turned.X, v.X);
    EXPECT_EQ(turned.Y, v.Y);
    EXPECT_EQ(turned.Z, v.Z);
}

TEST(RotatorToQuaternion, QuarterYawLeansOnTheSineBecauseTheFactorIsSlightlyLarge) {
    const Quaternion q = rotatorToQuaternion({0, 16384, 0});
    EXPECT_EQ(q.X, 0.0f);
    EXPECT_EQ(q.Y, 0.0f);
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.7g %.7g", static_cast<double>(q.Z), static_cast<double>(q.W));
    EXPECT_STREQ(printed, "0.7071069 0.7071066");
    EXPECT_GT(q.Z, q.W);
}

TEST(RotateVector, SingleAxisTurnsMoveNoseAndUndersideTheGamesWay) {
    struct Case {
        const char* name;
        Rotator rotation;
        Vector nose;
        Vector underside;
    };
    const Case cases[] = {
        {"yaw a quarter", {0, 16384, 0}, {0, 1, 0}, {0, 0, -1}},
        {"pitch a quarter", {16384, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        {"roll a quarter", {0, 0, 16384}, {1, 0, 0}, {0, -1, 0}},
        {"wheels up along -Y", {0, -16384, 32767}, {0, -1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quaternion q = rotatorToQuaternion(c.rotation);
        expectNear(rotateVector({1, 0, 0}, q), c.nose);
        expectNear(rotateVector({0, 0, -1}, q), c.underside);
    }
}

TEST(RotateVector, RollThenPitchThenYawIsTheHamiltonProductOfTheSingleAxes) {
    const Rotator rotation = {3064, 23786, -18519};
    const Quaternion yaw = rotatorToQuaternion({0, rotation.Yaw, 0});
    const Quaternion pitch = rotatorToQuaternion({rotation.Pitch, 0, 0});
    const Quaternion roll = rotatorToQuaternion({0, 0, rotation.Roll});
    const Quaternion combined = hamiltonProduct(hamiltonProduct(yaw, pitch), roll);
    const Quaternion direct = rotatorToQuaternion(rotation);
    EXPECT_NEAR(combined.X, direct.X, near);
    EXPECT_NEAR(combined.Y, direct.Y, near);
    EXPECT_NEAR(combined.Z, direct.Z, near);
    EXPECT_NEAR(combined.W, direct.W, near);
    const Vector v = {0.3f, -0.5f, 0.81f};
    expectNear(rotateVector(v, direct), rotateVector(rotateVector(rotateVector(v, roll), pitch), yaw));
}

TEST(RotateVector, CarriesANonFiniteInputThrough) {
    const Vector turned = rotateVector({std::nanf(""), 0, 0}, rotatorToQuaternion({100, 200, 300}));
    EXPECT_TRUE(std::isnan(turned.X) && std::isnan(turned.Y) && std::isnan(turned.Z));
}

}  // namespace
