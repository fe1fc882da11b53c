// What the window's 3D scene shows, by colour, for the tests that look at its screenshots (the
// Linux window's and the Windows build's under Wine): where the held car is on screen, the car's,
// the ball's and the pitch's colours, and the arrow's yellow and the wedge's oranges.
#pragma once

#include "camera.h"
#include "camera_rig.h"

#include <cstdlib>

namespace testing_support {

// The configuration line of the fixed view these checks look through: the orbit camera where it
// starts, behind and above the held car.
inline constexpr char fixedViewLine[] = "sandbox_camera orbit\n";

// The fixed view (fixedViewLine) of a car at the hold point, in the window's pixels (1280 × 720).
inline host::Camera fixedView() {
    return sandbox::CameraRig().camera(sandbox::CameraMode::Orbit, sandbox::CameraSettings{}, 1280, 720,
                                       sandbox::CameraSubject{});
}

// Where the fixed view shows a world point.
inline Vector2 onScreen(Vector world) { return fixedView().project(world); }

// The car's colours under any light: the roof's amber, the nose's red or the windshield's cyan,
// the body's blue; and the ball's grey.
inline bool isRoof(int r, int g, int b) { return r > 60 && r * 4 > g * 5 && g * 10 > b * 22; }
inline bool isNoseSide(int r, int g, int b) {
    const bool red = r > 60 && r * 2 > g * 5 && r * 2 > b * 5;
    const bool cyan = g > 80 && g * 2 > r * 3 && b * 2 > r * 3;
    return red || cyan;
}
inline bool isBody(int r, int g, int b) { return b > 60 && b > 2 * g && b > 3 * r; }
inline bool isBall(int r, int g, int b) { return r > 100 && std::abs(r - g) < 12 && b - r >= 0 && b - r < 20; }

// The pitch's grass under any light.
inline bool isGrass(int r, int g, int b) { return g > 40 && g * 10 > r * 14 && g * 10 > b * 13; }

inline bool isYellow(int r, int g, int b) { return r >= 250 && g >= 250 && b <= 8; }
// The wedge's two oranges, and not the table heading's or the replay notice's.
inline bool isWedgeOrange(int r, int g, int b) {
    return r >= 250 && (std::abs(g - 64) <= 4 || std::abs(g - 128) <= 4) && b <= 8;
}

}  // namespace testing_support
