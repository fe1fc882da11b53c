#include "acceptance.h"

#include "rotation_math.h"

#include <cmath>
#include <limits>

namespace sandbox {

namespace {

constexpr Vector noseDirection = {1.0f, 0.0f, 0.0f};
constexpr Vector undersideDirection = {0.0f, 0.0f, -1.0f};

// The plugin's dot product, summed in its order.
float dot(const Vector& a, const Vector& b) { return ((a.X * b.X) + (a.Y * b.Y)) + (a.Z * b.Z); }

// Arc cosine in single precision, as the plugin takes it; no number counts as the worst error.
float angleBetween(const Vector& a, const Vector& b) {
    const float angle = std::acos(dot(a, b));
    return std::isnan(angle) ? std::numeric_limits<float>::infinity() : angle;
}

}  // namespace

float marginForDifficulty(int difficultyPercent) {
    // The plugin's arithmetic: double precision, multiplication first, then one rounding.
    constexpr double pi = 3.141592653589793;
    return static_cast<float>((static_cast<double>(difficultyPercent) * pi) / 100.0);
}

AcceptanceTest::AcceptanceTest(const Rotator& target, int difficultyPercent)
    : margin_(marginForDifficulty(difficultyPercent)) {
    const Quaternion q = rotatorToQuaternion(target);
    nose_ = rotateVector(noseDirection, q);
    underside_ = rotateVector(undersideDirection, q);
}

AcceptanceTest::AcceptanceTest(const Quat& target, float marginRadians)
    : nose_(toVector(rotate(target, {1, 0, 0}))),
      underside_(toVector(rotate(target, {0, 0, -1}))),
      margin_(marginRadians) {}

float AcceptanceTest::error(const Rotator& car) const {
    const Quaternion q = rotatorToQuaternion(car);
    const float nose = angleBetween(nose_, rotateVector(noseDirection, q));
    const float underside = angleBetween(underside_, rotateVector(undersideDirection, q));
    return nose > underside ? nose : underside;
}

}  // namespace sandbox
