#include "acceptance.h"

#include "rotation_math.h"

#include <cmath>
#include <limits>

namespace sandbox {

namespace {

// No number counts as the worst error.
float orInfinity(float angle) { return std::isnan(angle) ? std::numeric_limits<float>::infinity() : angle; }

}  // namespace

AcceptanceTest::AcceptanceTest(const Rotator& target, int difficultyPercent)
    : target_(bodyDirections(rotatorToQuaternion(target))), margin_(marginForDifficulty(difficultyPercent)) {}

AcceptanceTest::AcceptanceTest(const Quat& target, float marginRadians)
    : target_{toVector(rotate(target, toVec3(noseInBody))), toVector(rotate(target, toVec3(undersideInBody)))},
      margin_(marginRadians) {}

OrientationErrors AcceptanceTest::errors(const Rotator& car) const {
    return orientationErrors(target_, bodyDirections(rotatorToQuaternion(car)));
}

OrientationErrors AcceptanceTest::angles(const Rotator& car) const {
    const OrientationErrors e = errors(car);
    return {orInfinity(e.nose), orInfinity(e.underside)};
}

float AcceptanceTest::error(const Rotator& car) const {
    const OrientationErrors e = angles(car);
    return e.nose > e.underside ? e.nose : e.underside;
}

}  // namespace sandbox
