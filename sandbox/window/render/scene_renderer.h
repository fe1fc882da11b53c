// The window's 3D view in OpenGL 3 (core profile): the pitch, the ball and the car, lit by a
// directional and an ambient light, with a depth buffer and back faces culled. The shapes sit in
// static vertex buffers made once; a frame is four draw calls, and two more for a ghost car.
#pragma once

#include "failure.h"
#include "game_world.h"
#include "recording_canvas.h"

#include <cstdint>
#include <optional>

namespace sandbox {

struct Mesh;

class SceneRenderer {
public:
    // Needs the window's OpenGL context current; `shaderPrelude` begins each shader (the platform's
    // GLSL version line). Shaders that fail to build leave `shaders()` failed and a view that
    // draws only its background.
    explicit SceneRenderer(const char* shaderPrelude);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Whether the shaders were built, or why not.
    const host::Expected<>& shaders() const { return shaders_; }

    // Clears the drawable and draws the world as seen through the camera (whose width and
    // height are the drawable's). Missing objects (no car, no ball) are left out. A ghost, if
    // given, comes after them: a translucent car that writes no depth (so it hides nothing), with
    // its outline drawn over everything.
    void draw(const host::Camera& camera, const host::GameWorld& world,
              const std::optional<host::CarState>& ghost = std::nullopt);

private:
    struct Buffer {
        std::uint32_t vertexArray = 0, vertexBuffer = 0;
        int triangleVertices = 0, lineVertices = 0;
    };
    Buffer upload(const Mesh& mesh);
    void drawBuffer(const Buffer& buffer, const float* model);

    std::uint32_t program_ = 0;
    void drawGhost(const host::CarState& ghost);

    int clipLocation_ = -1, modelLocation_ = -1, tintLocation_ = -1, opacityLocation_ = -1;
    Buffer pitch_, car_, ball_, ghost_;
    host::Expected<> shaders_;
};

}  // namespace sandbox
