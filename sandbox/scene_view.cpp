#include "scene_view.h"

#include "orientation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace sandbox {

namespace {

// Nothing nearer to the eye than this is drawn, in world units.
constexpr float nearDepth = 10.0f;
// The floor grid: a line every 512 units over the pitch.
constexpr float gridStep = 512.0f;
constexpr float gridHalfWidth = 4096.0f;
constexpr float gridHalfLength = 5120.0f;
// A car's body (half length, half width, half height) and the ball's radius, in world units.
constexpr float carHalfLength = 59.0f;
constexpr float carHalfWidth = 42.0f;
constexpr float carHalfHeight = 18.0f;
constexpr float wheelRadius = 14.0f;
constexpr float ballRadius = 92.75f;
// The default font's height at scale 1, in pixels.
constexpr float canvasFontPixels = 13.0f;

ImU32 colour(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }

ImVec2 toImVec(Vector2F v) { return ImVec2(v.X, v.Y); }

void line3d(ImDrawList* list, const host::Camera& camera, Vector a, Vector b, ImU32 col, float thickness) {
    host::Camera::ViewPoint p = camera.view(a);
    host::Camera::ViewPoint q = camera.view(b);
    if (p.depth < nearDepth && q.depth < nearDepth) return;
    // Clip the part behind the near plane.
    auto clip = [](host::Camera::ViewPoint& behind, const host::Camera::ViewPoint& front) {
        const float t = (nearDepth - behind.depth) / (front.depth - behind.depth);
        behind = {behind.right + (front.right - behind.right) * t, behind.up + (front.up - behind.up) * t, nearDepth};
    };
    if (p.depth < nearDepth) clip(p, q);
    if (q.depth < nearDepth) clip(q, p);
    list->AddLine(toImVec(camera.screen(p)), toImVec(camera.screen(q)), col, thickness);
}

void drawGrid(ImDrawList* list, const host::Camera& camera) {
    const ImU32 col = colour(90, 140, 90, 200);
    for (float x = -gridHalfWidth; x <= gridHalfWidth; x += gridStep) {
        line3d(list, camera, {x, -gridHalfLength, 0.0f}, {x, gridHalfLength, 0.0f}, col, 1.0f);
    }
    for (float y = -gridHalfLength; y <= gridHalfLength; y += gridStep) {
        line3d(list, camera, {-gridHalfWidth, y, 0.0f}, {gridHalfWidth, y, 0.0f}, col, 1.0f);
    }
}

void drawBall(ImDrawList* list, const host::Camera& camera, const host::BallState& ball) {
    const host::Camera::ViewPoint centre = camera.view(ball.location);
    if (centre.depth < nearDepth + ballRadius) return;
    const float radius = camera.focalLength() * ballRadius / centre.depth;
    const ImVec2 at = toImVec(camera.screen(centre));
    list->AddCircleFilled(at, radius, colour(200, 200, 210), 32);
    list->AddCircle(at, radius, colour(120, 120, 130), 32, 2.0f);
}

void drawCar(ImDrawList* list, const host::Camera& camera, const host::CarState& car) {
    const Quat orientation = fromRotator(car.rotation);
    const Vec3 centre = toVec3(car.location);
    auto world = [&](float x, float y, float z) { return toVector(centre + rotate(orientation, Vec3{x, y, z})); };

    struct Face {
        std::array<Vector, 4> corners;
        Vec3 normal;
        ImU32 fill;
    };
    const float l = carHalfLength, w = carHalfWidth, h = carHalfHeight;
    std::array<Face, 6> faces = {{
        {{world(l, -w, h), world(l, w, h), world(-l, w, h), world(-l, -w, h)}, {0, 0, 1}, colour(60, 110, 230)},
        {{world(l, -w, -h), world(-l, -w, -h), world(-l, w, -h), world(l, w, -h)}, {0, 0, -1}, colour(45, 45, 50)},
        {{world(l, -w, -h), world(l, w, -h), world(l, w, h), world(l, -w, h)}, {1, 0, 0}, colour(225, 70, 55)},
        {{world(-l, -w, -h), world(-l, -w, h), world(-l, w, h), world(-l, w, -h)}, {-1, 0, 0}, colour(120, 120, 130)},
        {{world(-l, w, -h), world(-l, w, h), world(l, w, h), world(l, w, -h)}, {0, 1, 0}, colour(150, 150, 160)},
        {{world(-l, -w, -h), world(l, -w, -h), world(l, -w, h), world(-l, -w, h)}, {0, -1, 0}, colour(150, 150, 160)},
    }};
    const Vec3 eye = toVec3(camera.eye);
    // The faces toward the eye, the farthest drawn first.
    std::vector<std::pair<float, const Face*>> visible;
    for (const Face& face : faces) {
        const Vec3 normal = rotate(orientation, face.normal);
        const Vec3 faceCentre = centre + normal * 20.0;
        if (dot(normal, eye - faceCentre) <= 0.0) continue;
        visible.emplace_back(camera.view(toVector(faceCentre)).depth, &face);
    }
    std::sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, facePointer] : visible) {
        const Face& face = *facePointer;
        std::array<ImVec2, 4> points;
        bool inFront = true;
        for (std::size_t c = 0; c < 4; ++c) {
            const host::Camera::ViewPoint p = camera.view(face.corners[c]);
            inFront = inFront && p.depth > nearDepth;
            points[c] = toImVec(camera.screen(p));
        }
        if (!inFront) continue;
        list->AddConvexPolyFilled(points.data(), 4, face.fill);
        list->AddPolyline(points.data(), 4, colour(20, 20, 20), ImDrawFlags_Closed, 1.5f);
    }
    // Wheels hang under the body, where the underside is.
    for (const float x : {-l + 16.0f, l - 16.0f}) {
        for (const float y : {-w, w}) {
            const host::Camera::ViewPoint p = camera.view(world(x, y, -h));
            if (p.depth < nearDepth) continue;
            list->AddCircleFilled(toImVec(camera.screen(p)), camera.focalLength() * wheelRadius / p.depth,
                                  colour(15, 15, 15), 16);
        }
    }
    // The nose: a short white stroke straight ahead.
    line3d(list, camera, world(l, 0, 0), world(l + 40.0f, 0, 0), colour(255, 255, 255), 3.0f);
}

}  // namespace

void drawScene(ImDrawList* list, const host::Camera& camera, const host::GameWorld& world) {
    drawGrid(list, camera);
    const bool ballFirst =
        !world.carId() || (world.ballId() && camera.view(world.ball.location).depth > camera.view(world.car.location).depth);
    if (world.ballId() && ballFirst) drawBall(list, camera, world.ball);
    if (world.carId()) drawCar(list, camera, world.car);
    if (world.ballId() && !ballFirst) drawBall(list, camera, world.ball);
}

void drawCanvas(ImDrawList* list, const std::vector<host::CanvasCall>& calls) {
    ImU32 current = colour(255, 255, 255);
    ImVec2 position(0.0f, 0.0f);
    for (const host::CanvasCall& call : calls) {
        switch (call.kind) {
            case host::CanvasCall::Kind::SetColor:
                current = colour(call.red, call.green, call.blue, call.alpha);
                break;
            case host::CanvasCall::Kind::SetPosition:
                position = ImVec2(call.position.X, call.position.Y);
                break;
            case host::CanvasCall::Kind::DrawString:
                list->AddText(ImGui::GetFont(), canvasFontPixels * call.yScale, position, current, call.text.c_str());
                break;
            case host::CanvasCall::Kind::DrawLine:
                list->AddLine(ImVec2(static_cast<float>(call.from.X), static_cast<float>(call.from.Y)),
                              ImVec2(static_cast<float>(call.to.X), static_cast<float>(call.to.Y)), current, 2.0f);
                break;
            case host::CanvasCall::Kind::Project:
                break;
        }
    }
}

}  // namespace sandbox
