// The shapes the window's 3D view draws, built once: the car (in its own frame: +X the nose, +Y
// its right, +Z the roof, centred on its location), the ball (centred on its location) and the
// pitch (in world coordinates). Faces are flat, their corners wound clockwise seen from outside.
#pragma once

#include <array>
#include <vector>

namespace sandbox {

struct MeshVertex {
    std::array<float, 3> position;
    std::array<float, 3> normal;  // all zero: drawn in its own colour, unlit
    std::array<float, 3> colour;  // 0 to 1
};

struct Mesh {
    std::vector<MeshVertex> triangles;
    std::vector<MeshVertex> lines;  // pairs of ends
};

// The car's hitbox, world units: the game's most common one.
inline constexpr float carLength = 118.0f;
inline constexpr float carWidth = 84.0f;
inline constexpr float carHeight = 36.0f;
// The ball's radius, world units.
inline constexpr float ballRadius = 92.75f;
// The pitch, world units: its floor, walls and goals.
inline constexpr float pitchHalfWidth = 4096.0f;
inline constexpr float pitchHalfLength = 5120.0f;
inline constexpr float pitchWallHeight = 2044.0f;
inline constexpr float goalHalfWidth = 893.0f;
inline constexpr float goalHeight = 642.0f;
inline constexpr float goalDepth = 880.0f;

// The car's colours, 0 to 255: the roof unlike the underside, the nose and windshield unlike the
// body, so that each side reads at a glance.
inline constexpr std::array<float, 3> carBodyColour = {40.0f, 90.0f, 220.0f};
inline constexpr std::array<float, 3> carRoofColour = {240.0f, 175.0f, 40.0f};
inline constexpr std::array<float, 3> carUndersideColour = {62.0f, 62.0f, 68.0f};
inline constexpr std::array<float, 3> carNoseColour = {225.0f, 45.0f, 40.0f};
inline constexpr std::array<float, 3> carWindshieldColour = {120.0f, 215.0f, 235.0f};
inline constexpr std::array<float, 3> ballColour = {215.0f, 215.0f, 225.0f};
// The ghost's colour, 0 to 255: its outline, and the tint of its translucent body. A mint no part
// of the car, the pitch or the plugin's arrow has.
inline constexpr std::array<float, 3> ghostColour = {140.0f, 255.0f, 190.0f};

Mesh carMesh();
// The ghost: the car's faces (tinted as it is drawn) and, as its lines, the hitbox's outline with a
// cross on its nose's face, in the ghost's colour.
Mesh ghostMesh();
Mesh ballMesh();
Mesh pitchMesh();

}  // namespace sandbox
