// The camera's one definition: the clip matrix the window's OpenGL view draws with puts every
// world point on the pixel where the canvas's Project puts it.
#include "camera.h"
#include "recording_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Camera, TheClipMatrixAndProjectAgreeOnEveryPixel) {
    struct Case {
        Vector eye, target;
        int width, height;
    };
    const Case cameras[] = {
        {{220.0f, 2400.0f, 1170.0f}, {220.0f, 2000.0f, 1000.0f}, 1280, 720},
        {{-900.0f, 1500.0f, 300.0f}, {0.0f, 2000.0f, 1000.0f}, 800, 600},
        {{0.0f, 2000.0f, 2500.0f}, {10.0f, 2010.0f, 1000.0f}, 1920, 1080},
    };
    const Vector points[] = {{0.0f, 2000.0f, 1000.0f},
                             {59.0f, 2042.0f, 1018.0f},
                             {-4096.0f, -5120.0f, 0.0f},
                             {893.0f, 6000.0f, 642.0f},
                             {300.0f, 1800.0f, 950.0f}};
    for (const Case& c : cameras) {
        host::Camera camera;
        camera.eye = c.eye;
        camera.target = c.target;
        camera.width = c.width;
        camera.height = c.height;
        const std::array<float, 16> m = camera.clipMatrix(10.0f, 40000.0f);
        for (const Vector& p : points) {
            const float in[4] = {p.X, p.Y, p.Z, 1.0f};
            float clip[4] = {};
            for (std::size_t row = 0; row < 4; ++row) {
                for (std::size_t column = 0; column < 4; ++column) clip[row] += m[column * 4 + row] * in[column];
            }
            const host::Camera::ViewPoint view = camera.view(p);
            if (view.depth <= 10.0f) continue;  // behind the near plane: not drawn
            const Vector2F projected = camera.screen(view);
            // Normalised device coordinates to pixels, rows counted from the top as the canvas counts them.
            const float x = (clip[0] / clip[3] + 1.0f) * 0.5f * static_cast<float>(c.width);
            const float y = (1.0f - clip[1] / clip[3]) * 0.5f * static_cast<float>(c.height);
            EXPECT_NEAR(x, projected.X, 0.05f) << p.X << " " << p.Y << " " << p.Z;
            EXPECT_NEAR(y, projected.Y, 0.05f) << p.X << " " << p.Y << " " << p.Z;
            EXPECT_GT(clip[2] / clip[3], -1.0f) << "inside the kept depths";
            EXPECT_LT(clip[2] / clip[3], 1.0f);
        }
    }
}

TEST(Camera, TheCanvasProjectsThroughTheCameraAsItIsNowAndRecordsEachFramesOwnTexts) {
    // The canvas works a camera's axes out once for many points; a camera changed between two
    // projections, in any one of its fields, must be seen at once.
    host::RecordingCanvas canvas;
    const Vector point = {59.0f, 2042.0f, 1018.0f};
    auto moved = [](auto change) {
        host::Camera camera = host::Camera::lookingAt({0.0f, 2000.0f, 1000.0f});
        change(camera);
        return camera;
    };
    const host::Camera cameras[] = {
        moved([](host::Camera&) {}),
        moved([](host::Camera& c) { c.eye.X += 200.0f; }),
        moved([](host::Camera& c) { c.target.Z -= 150.0f; }),
        moved([](host::Camera& c) { c.horizontalFovDegrees = 60.0f; }),
        moved([](host::Camera& c) { c.width = 800; }),
        moved([](host::Camera& c) { c.height = 1080; }),
        moved([](host::Camera&) {}),
    };
    canvas.beginFrame();
    for (const host::Camera& camera : cameras) {
        canvas.camera = camera;
        const Vector2 projected = canvas.project(point);
        const Vector2 expected = camera.project(point);
        EXPECT_EQ(projected.X, expected.X);
        EXPECT_EQ(projected.Y, expected.Y);
    }

    // Texts of one frame, then fewer and shorter ones: each frame records exactly its own.
    const std::vector<std::vector<std::string>> frames = {
        {"Align the front of your car with the yellow arrow, wheels toward orange.", "Best Times", "--Orientation 1"},
        {"short", ""},
        {"Orientation 10: 9.00", "a", "bb", "ccc"},
    };
    for (const std::vector<std::string>& texts : frames) {
        canvas.beginFrame();
        for (const std::string& text : texts) canvas.drawString(text, 1.0f, 1.0f, false, false);
        std::vector<std::string> recorded;
        for (const host::CanvasCall& call : canvas.calls()) recorded.push_back(call.text);
        EXPECT_EQ(recorded, texts);
    }
}

}  // namespace
