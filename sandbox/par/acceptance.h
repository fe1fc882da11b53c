// The plugin's success test, worked out the plugin's way: in single precision, on the rotation
// record the car holds, with the training's own check arithmetic (orientation_check.h). A
// simulation that must end a round on the same tick as the plugin asks this instead of its own
// double-precision model.
#pragma once

#include "orientation.h"
#include "orientation_check.h"

#include <pluginsdk.h>

namespace sandbox {

class AcceptanceTest {
public:
    // The plugin's test for this target rotation at this difficulty.
    AcceptanceTest(const Rotator& target, int difficultyPercent);
    // The same test against an orientation seen some other way (such as the drawn arrow), with a
    // margin of the caller's choice.
    AcceptanceTest(const Quat& target, float marginRadians);

    // The larger of the nose error and the underside error, radians; infinite where the plugin
    // gets no number (a dot product rounded past 1).
    float error(const Rotator& car) const;
    // The nose error and the underside error each, radians, with no number made infinite as in
    // error(): for a read-out that follows the two angles tick by tick.
    OrientationErrors angles(const Rotator& car) const;
    // True when the plugin would end the round with the car so, on a frame on which it checks.
    bool accepts(const Rotator& car) const { return withinMargin(errors(car), margin_); }
    float margin() const { return margin_; }

private:
    OrientationErrors errors(const Rotator& car) const;

    BodyDirections target_;
    float margin_;
};

}  // namespace sandbox
