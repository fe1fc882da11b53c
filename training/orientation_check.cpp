/*
 * Judges alignment by two directions, nose and underside, because the nose alone would leave roll
 * unchecked. Both angles are compared with one margin.
 */
#include "orientation_check.h"

#include <vector_arithmetic.h>

#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double percent = 100.0;

}  // namespace

BodyDirections bodyDirections(const Quaternion& q) {
    return BodyDirections{rotateVector(noseInBody, q), rotateVector(undersideInBody, q)};
}

OrientationErrors orientationErrors(const BodyDirections& target, const BodyDirections& car) {
    return OrientationErrors{std::acos(dot(target.nose, car.nose)), std::acos(dot(target.underside, car.underside))};
}

float marginForDifficulty(int difficultyPercent) {
    // Difficulty 14 gives 14 * pi / 100, about 0.44 radians or 25.2 degrees.
    return static_cast<float>((static_cast<double>(difficultyPercent) * pi) / percent);
}

bool withinMargin(const OrientationErrors& errors, float marginRadians) {
    return marginRadians > errors.nose && marginRadians > errors.underside;
}
