// The sandbox's rotation conversions agree with the plugin's own.
#include "orientation.h"
#include "rotation_math.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(SandboxOrientation, RotatorsRoundTripAndTurnAsThePluginTurnsThem) {
    std::mt19937 draws(20261215);
    std::uniform_int_distribution<std::int32_t> pitch(-16000, 16000), turn(-32768, 32767);
    for (int i = 0; i < 2000; ++i) {
        const Rotator r = {pitch(draws), turn(draws), turn(draws)};
        const sandbox::Quat q = sandbox::fromRotator(r);
        const Rotator back = sandbox::toRotator(q);
        ASSERT_EQ(back.Pitch, r.Pitch);
        ASSERT_EQ(back.Yaw, r.Yaw);
        ASSERT_EQ(back.Roll, r.Roll);

        const Quaternion plugins = rotatorToQuaternion(r);
        for (const Vector v : {Vector{1, 0, 0}, Vector{0, 0, -1}, Vector{0, 1, 0}}) {
            const Vector expected = rotateVector(v, plugins);
            const sandbox::Vec3 actual = sandbox::rotate(q, sandbox::toVec3(v));
            ASSERT_NEAR(actual.x, expected.X, 1e-4);
            ASSERT_NEAR(actual.y, expected.Y, 1e-4);
            ASSERT_NEAR(actual.z, expected.Z, 1e-4);
        }
    }
}

}  // namespace
