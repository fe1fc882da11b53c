#include "scene_meshes.h"

#include <cmath>
#include <initializer_list>

namespace sandbox {

namespace {

using Point = std::array<float, 3>;

constexpr float pi = 3.14159265f;

Point operator-(Point a, Point b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point operator+(Point a, Point b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Point scaled(Point a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float dot(Point a, Point b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point cross(Point a, Point b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Point unit(Point a) {
    const float length = std::sqrt(dot(a, a));
    return length > 0.0f ? scaled(a, 1.0f / length) : a;
}
Point rgb(std::array<float, 3> colour) { return scaled(colour, 1.0f / 255.0f); }

class Builder {
public:
    explicit Builder(Mesh& mesh) : mesh_(mesh) {}

    // A flat convex face; `outward` says which way it faces, its corners may go either way round.
    void face(std::initializer_list<Point> corners, Point outward, std::array<float, 3> colour) {
        const std::vector<Point> c(corners);
        Point normal = unit(cross(c[1] - c[0], c[2] - c[0]));
        const bool reversed = dot(normal, outward) < 0.0f;
        if (reversed) normal = scaled(normal, -1.0f);
        for (std::size_t i = 1; i + 1 < c.size(); ++i) {
            // Clockwise seen from outside: the view's frame is left-handed.
            const Point& b = reversed ? c[i] : c[i + 1];
            const Point& d = reversed ? c[i + 1] : c[i];
            for (const Point& p : {c[0], b, d}) mesh_.triangles.push_back(MeshVertex{p, normal, rgb(colour)});
        }
    }
    // A solid of eight corners: bottom four then top four, each going round the same way.
    // Faces are coloured by which way they face: top, bottom, front (+X), back, sides.
    struct SolidColours {
        std::array<float, 3> top, bottom, front, back, sides;
    };
    void solid(const std::array<Point, 8>& p, const SolidColours& colours) {
        Point centre{};
        for (const Point& q : p) centre = centre + scaled(q, 1.0f / 8.0f);
        auto add = [&](std::size_t a, std::size_t b, std::size_t c, std::size_t d, std::array<float, 3> colour) {
            const Point middle = scaled(p[a] + p[b] + p[c] + p[d], 0.25f);
            face({p[a], p[b], p[c], p[d]}, middle - centre, colour);
        };
        add(0, 1, 2, 3, colours.bottom);
        add(4, 5, 6, 7, colours.top);
        add(0, 1, 5, 4, colours.front);  // corners 0 and 1 are the front ones
        add(2, 3, 7, 6, colours.back);
        add(1, 2, 6, 5, colours.sides);
        add(3, 0, 4, 7, colours.sides);
    }
    void line(Point a, Point b, std::array<float, 3> colour) {
        mesh_.lines.push_back(MeshVertex{a, {0, 0, 0}, rgb(colour)});
        mesh_.lines.push_back(MeshVertex{b, {0, 0, 0}, rgb(colour)});
    }
    // A flat strip on the floor from a to b, `width` wide, lifted a little above it.
    void stripe(Point a, Point b, float width, std::array<float, 3> colour) {
        const Point side = scaled(unit(cross(b - a, {0, 0, 1})), width * 0.5f);
        face({a + side, b + side, b - side, a - side}, {0, 0, 1}, colour);
    }

private:
    Mesh& mesh_;
};

// A wheel: a cylinder about the car's Y axis, its outer face with a lighter hub.
void wheel(Builder& builder, Point centre, float radius, float width, float outerSide) {
    constexpr int segments = 12;
    constexpr std::array<float, 3> tyre = {28.0f, 28.0f, 30.0f};
    constexpr std::array<float, 3> hub = {150.0f, 150.0f, 160.0f};
    const float inner = centre[1] - outerSide * width * 0.5f, outer = centre[1] + outerSide * width * 0.5f;
    auto rim = [&](int i, float y, float r) {
        const float angle = 2.0f * pi * static_cast<float>(i) / segments;
        return Point{centre[0] + r * std::cos(angle), y, centre[2] + r * std::sin(angle)};
    };
    for (int i = 0; i < segments; ++i) {
        const float angle = 2.0f * pi * (static_cast<float>(i) + 0.5f) / segments;
        const Point out = {std::cos(angle), 0.0f, std::sin(angle)};
        builder.face(
            {rim(i, inner, radius), rim(i + 1, inner, radius), rim(i + 1, outer, radius), rim(i, outer, radius)}, out,
            tyre);
        builder.face({Point{centre[0], outer, centre[2]}, rim(i, outer, radius), rim(i + 1, outer, radius)},
                     {0, outerSide, 0}, tyre);
        builder.face(
            {Point{centre[0], outer + outerSide * 0.5f, centre[2]}, rim(i, outer + outerSide * 0.5f, radius * 0.5f),
             rim(i + 1, outer + outerSide * 0.5f, radius * 0.5f)},
            {0, outerSide, 0}, hub);
        builder.face({Point{centre[0], inner, centre[2]}, rim(i, inner, radius), rim(i + 1, inner, radius)},
                     {0, -outerSide, 0}, tyre);
    }
}

}  // namespace

Mesh carMesh() {
    Mesh mesh;
    Builder builder(mesh);
    const float front = carLength * 0.5f, back = -carLength * 0.5f;
    const float side = carWidth * 0.5f - 3.0f;
    const float bottom = -carHeight * 0.5f;
    // The body: from above the wheels' lowest point to the hood, and its nose in the nose's colour
    // all round, a little narrower at the very front, so that the front end reads from any side.
    const float bodyBottom = bottom + 6.0f, bodyTop = bottom + 20.0f;
    const float noseBack = front - 16.0f;
    builder.solid({Point{noseBack, -side, bodyBottom}, Point{noseBack, side, bodyBottom}, Point{back, side, bodyBottom},
                   Point{back, -side, bodyBottom}, Point{noseBack, -side, bodyTop}, Point{noseBack, side, bodyTop},
                   Point{back, side, bodyTop}, Point{back, -side, bodyTop}},
                  {carBodyColour, carUndersideColour, carBodyColour, carBodyColour, carBodyColour});
    builder.solid({Point{front, -side + 4.0f, bodyBottom}, Point{front, side - 4.0f, bodyBottom},
                   Point{noseBack, side, bodyBottom}, Point{noseBack, -side, bodyBottom},
                   Point{front - 6.0f, -side + 4.0f, bodyTop}, Point{front - 6.0f, side - 4.0f, bodyTop},
                   Point{noseBack, side, bodyTop}, Point{noseBack, -side, bodyTop}},
                  {carNoseColour, carUndersideColour, carNoseColour, carNoseColour, carNoseColour});
    // The cabin, set back: the windshield slopes up from the hood toward the nose's side.
    const float cabinTop = carHeight * 0.5f;
    const float glass = side - 4.0f, roof = side - 9.0f;
    builder.solid({Point{22.0f, -glass, bodyTop}, Point{22.0f, glass, bodyTop}, Point{-48.0f, glass, bodyTop},
                   Point{-48.0f, -glass, bodyTop}, Point{-6.0f, -roof, cabinTop}, Point{-6.0f, roof, cabinTop},
                   Point{-40.0f, roof, cabinTop}, Point{-40.0f, -roof, cabinTop}},
                  {carRoofColour, carUndersideColour, carWindshieldColour, carBodyColour, {35.0f, 45.0f, 70.0f}});
    // Four wheels where a car's are, the lowest point of the hitbox at their bottoms.
    constexpr float wheelRadius = 13.0f, wheelWidth = 12.0f;
    for (const float x : {front - 24.0f, back + 22.0f}) {
        for (const float outerSide : {-1.0f, 1.0f}) {
            wheel(builder, {x, outerSide * (carWidth * 0.5f - wheelWidth * 0.5f), bottom + wheelRadius}, wheelRadius,
                  wheelWidth, outerSide);
        }
    }
    return mesh;
}

Mesh ghostMesh() {
    Mesh mesh = carMesh();
    mesh.lines.clear();
    Builder builder(mesh);
    const float x = carLength * 0.5f, y = carWidth * 0.5f, z = carHeight * 0.5f;
    auto corner = [&](int i) { return Point{(i & 1) ? x : -x, (i & 2) ? y : -y, (i & 4) ? z : -z}; };
    // The box's twelve edges: corners one bit apart.
    for (int i = 0; i < 8; ++i) {
        for (const int bit : {1, 2, 4}) {
            if ((i & bit) == 0) builder.line(corner(i), corner(i | bit), ghostColour);
        }
    }
    builder.line(corner(1), corner(7), ghostColour);
    builder.line(corner(3), corner(5), ghostColour);
    return mesh;
}

Mesh ballMesh() {
    Mesh mesh;
    constexpr int rings = 14, segments = 24;
    auto at = [](int ring, int segment) {
        const float latitude = pi * (static_cast<float>(ring) / rings - 0.5f);
        const float longitude = 2.0f * pi * static_cast<float>(segment) / segments;
        return Point{std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
                     std::sin(latitude)};
    };
    // Smooth: each corner's normal points away from the centre.
    auto push = [&mesh](Point direction) {
        mesh.triangles.push_back(MeshVertex{scaled(direction, ballRadius), direction, rgb(ballColour)});
    };
    for (int ring = 0; ring < rings; ++ring) {
        for (int segment = 0; segment < segments; ++segment) {
            const Point a = at(ring, segment), b = at(ring, segment + 1), c = at(ring + 1, segment + 1),
                        d = at(ring + 1, segment);
            // Clockwise seen from outside, as Builder::face winds them.
            for (const Point& p : {a, d, c, a, c, b}) push(p);
        }
    }
    return mesh;
}

Mesh pitchMesh() {
    Mesh mesh;
    Builder builder(mesh);
    constexpr std::array<float, 3> grass = {44.0f, 92.0f, 56.0f};
    constexpr std::array<float, 3> marking = {190.0f, 225.0f, 195.0f};
    constexpr std::array<float, 3> wall = {170.0f, 190.0f, 215.0f};
    constexpr std::array<float, 3> blueGoal = {80.0f, 150.0f, 255.0f};
    constexpr std::array<float, 3> orangeGoal = {255.0f, 150.0f, 40.0f};
    constexpr float w = pitchHalfWidth, l = pitchHalfLength, lift = 2.0f, stripeWidth = 24.0f;
    builder.face({Point{-w, -l, 0}, Point{w, -l, 0}, Point{w, l, 0}, Point{-w, l, 0}}, {0, 0, 1}, grass);
    // Markings: the centre line, the centre circle and a box before each goal.
    builder.stripe({-w, 0, lift}, {w, 0, lift}, stripeWidth, marking);
    constexpr int circleSegments = 48;
    constexpr float circleRadius = 1000.0f;
    for (int i = 0; i < circleSegments; ++i) {
        const float a = 2.0f * pi * static_cast<float>(i) / circleSegments,
                    b = 2.0f * pi * static_cast<float>(i + 1) / circleSegments;
        builder.stripe({circleRadius * std::cos(a), circleRadius * std::sin(a), lift},
                       {circleRadius * std::cos(b), circleRadius * std::sin(b), lift}, stripeWidth, marking);
    }
    constexpr float boxHalfWidth = 1600.0f, boxDepth = 1200.0f;
    for (const float end : {-1.0f, 1.0f}) {
        const float goalLine = end * l, boxFront = end * (l - boxDepth);
        builder.stripe({-boxHalfWidth, goalLine, lift}, {-boxHalfWidth, boxFront, lift}, stripeWidth, marking);
        builder.stripe({-boxHalfWidth, boxFront, lift}, {boxHalfWidth, boxFront, lift}, stripeWidth, marking);
        builder.stripe({boxHalfWidth, boxFront, lift}, {boxHalfWidth, goalLine, lift}, stripeWidth, marking);
        builder.stripe({-w, goalLine, lift}, {w, goalLine, lift}, stripeWidth, marking);
    }
    // The walls' edges: along the floor, along the top, and up each corner.
    const Point corners[4] = {{-w, -l, 0}, {w, -l, 0}, {w, l, 0}, {-w, l, 0}};
    for (int i = 0; i < 4; ++i) {
        const Point a = corners[i], b = corners[(i + 1) % 4];
        builder.line(a, b, wall);
        builder.line(a + Point{0, 0, pitchWallHeight}, b + Point{0, 0, pitchWallHeight}, wall);
        builder.line(a, a + Point{0, 0, pitchWallHeight}, wall);
    }
    // Each goal: its mouth on the back wall and the box of its net behind it (blue at -Y,
    // orange at +Y, as the game's teams defend them).
    for (const float end : {-1.0f, 1.0f}) {
        const std::array<float, 3> colour = end < 0.0f ? blueGoal : orangeGoal;
        const float mouth = end * l, back = end * (l + goalDepth);
        const Point box[8] = {
            {-goalHalfWidth, mouth, 0},        {goalHalfWidth, mouth, 0},           {goalHalfWidth, back, 0},
            {-goalHalfWidth, back, 0},         {-goalHalfWidth, mouth, goalHeight}, {goalHalfWidth, mouth, goalHeight},
            {goalHalfWidth, back, goalHeight}, {-goalHalfWidth, back, goalHeight}};
        for (int i = 0; i < 4; ++i) {
            builder.line(box[i], box[(i + 1) % 4], colour);
            builder.line(box[i + 4], box[(i + 1) % 4 + 4], colour);
            builder.line(box[i], box[i + 4], colour);
        }
        builder.face({box[0], box[1], box[2], box[3]}, {0, 0, 1},
                     {colour[0] * 0.5f, colour[1] * 0.5f, colour[2] * 0.5f});
    }
    return mesh;
}

}  // namespace sandbox
