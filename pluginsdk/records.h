// Plain value records shared by the host and its plugins.
#pragma once

#include <cstdint>

// A point or a direction in world units.
struct Vector {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
};

// A screen point in whole pixels.
struct Vector2 {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// A screen point in fractional pixels.
struct Vector2F {
    float X = 0.0f;
    float Y = 0.0f;
};

// A rotation in the game's angle units: 65536 to a full turn, 16384 to a quarter turn.
struct Rotator {
    std::int32_t Pitch = 0;
    std::int32_t Yaw = 0;
    std::int32_t Roll = 0;
};
