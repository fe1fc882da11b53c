// Looks at a screenshot of the Windows build's window (tests/windows/zip_window.sh) as the Linux
// window's test looks at its own: the scene is there (many colours, the pitch's grass, the car
// where the training holds it) with the arrow's yellow and the wedge's orange around the car.
// Prints each count with its verdict; exits 0 when all hold.
//   window_shot_check SHOT.png
#define STB_IMAGE_IMPLEMENTATION
#include "picture.h"
#include "scene_colours.h"

#include "scene_values.h"

#include <cstdio>
#include <set>

namespace {

using testing_support::Picture;

int failed = 0;

void say(bool holds, const char* what, long long found, const char* wanted, long long bound) {
    std::printf("%s: %s: %lld (%s %lld)\n", holds ? "ok" : "FAILED", what, found, wanted, bound);
    failed += holds ? 0 : 1;
}
void check(const char* what, long long found, long long least) { say(found >= least, what, found, "at least", least); }
void checkEqual(const char* what, long long found, long long wanted) {
    say(found == wanted, what, found, "wanted", wanted);
}

}  // namespace

int main(int argc, char** argv) {
    Picture shot;
    if (argc != 2 || !shot.load(argv[1])) {
        std::fprintf(stderr, "usage: window_shot_check SHOT.png (a PNG that can be read)\n");
        return 2;
    }
    checkEqual("width", shot.width, 1280);
    checkEqual("height", shot.height, 720);
    std::set<int> colours;
    for (std::size_t i = 0; i < shot.rgb.size(); i += std::size_t{3} * 7) {
        colours.insert(shot.rgb[i] << 16 | shot.rgb[i + 1] << 8 | shot.rgb[i + 2]);
    }
    check("colours", static_cast<long long>(colours.size()), 51);
    const Vector2 car = testing_support::onScreen(holdPoint);
    const int x = static_cast<int>(car.X), y = static_cast<int>(car.Y);
    check("grass below the car", shot.count(0, y + 100, shot.width, shot.height, testing_support::isGrass), 20000);
    auto carColour = [](int r, int g, int b) {
        return testing_support::isBody(r, g, b) || testing_support::isRoof(r, g, b) ||
               testing_support::isNoseSide(r, g, b);
    };
    check("the car's colours where it is held", shot.count(x - 90, y - 70, x + 90, y + 70, carColour), 150);
    check("the arrow's yellow", shot.count(x - 200, y - 150, x + 200, y + 150, testing_support::isYellow), 21);
    check("the wedge's orange", shot.count(x - 200, y - 150, x + 200, y + 150, testing_support::isWedgeOrange), 6);
    return failed == 0 ? 0 : 1;
}
