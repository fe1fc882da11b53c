#include "scene_renderer.h"

#include "orientation.h"
#include "scene_meshes.h"

#include "gl_api.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace sandbox {

namespace {

// Depths kept by the view, world units ahead of the eye: the pitch's far corner is about 16000
// away from any eye over it.
constexpr float nearDepth = 10.0f;
constexpr float farDepth = 40000.0f;
// The sky behind everything.
constexpr float skyColour[3] = {0.18f, 0.22f, 0.30f};

// Each shader follows the platform's prelude (its version line).
constexpr char vertexShader[] = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 colour;
uniform mat4 clip;
uniform mat4 model;
out vec3 shade;
// Sunlight from high up, a little from the blue goal's side; and light from everywhere.
const vec3 towardLight = normalize(vec3(0.35, 0.45, 1.0));
const float ambient = 0.38;
void main() {
    gl_Position = clip * (model * vec4(position, 1.0));
    vec3 turned = mat3(model) * normal;
    float light = dot(turned, turned) > 0.25 ? ambient + (1.0 - ambient) * max(dot(normalize(turned), towardLight), 0.0) : 1.0;
    shade = colour * light;
}
)";

// `tint` mixes a colour in by its alpha (none: 0); `opacity` is the pixel's own alpha, which
// counts only while blending (the ghost).
constexpr char fragmentShader[] = R"(
in vec3 shade;
out vec4 pixel;
uniform vec4 tint;
uniform float opacity;
void main() { pixel = vec4(mix(shade, tint.rgb, tint.a), opacity); }
)";

// The ghost's body: the car's shading this far toward the ghost's colour, at this opacity; its
// outline is drawn in the ghost's colour alone, whole.
constexpr float ghostTintShare = 0.6f;
constexpr float ghostBodyOpacity = 0.38f;
// The outline sits a little outside the hitbox, so that the car inside it never covers it.
constexpr float ghostOutlineScale = 1.04f;

[[nodiscard]] GLuint compile(GLenum kind, const char* prelude, const char* source, std::string& log) {
    const GLuint shader = glCreateShader(kind);
    const char* parts[] = {prelude, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        log += text;
    }
    return shader;
}

constexpr std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The matrix taking the car's frame into the world, column-major.
std::array<float, 16> carModel(const host::CarState& car) {
    const Quat orientation = fromRotator(car.rotation);
    std::array<float, 16> m = identity;
    const Vec3 axes[3] = {rotate(orientation, {1, 0, 0}), rotate(orientation, {0, 1, 0}),
                          rotate(orientation, {0, 0, 1})};
    for (std::size_t column = 0; column < 3; ++column) {
        m[column * 4 + 0] = static_cast<float>(axes[column].x);
        m[column * 4 + 1] = static_cast<float>(axes[column].y);
        m[column * 4 + 2] = static_cast<float>(axes[column].z);
    }
    m[12] = car.location.X;
    m[13] = car.location.Y;
    m[14] = car.location.Z;
    return m;
}

}  // namespace

SceneRenderer::SceneRenderer(const char* shaderPrelude) {
    std::string log;
    const GLuint vertex = compile(GL_VERTEX_SHADER, shaderPrelude, vertexShader, log);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, shaderPrelude, fragmentShader, log);
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked || !log.empty()) {
        shaders_ = host::failure("cannot build the 3D view's shaders: " + log);
        return;
    }
    clipLocation_ = glGetUniformLocation(program_, "clip");
    modelLocation_ = glGetUniformLocation(program_, "model");
    tintLocation_ = glGetUniformLocation(program_, "tint");
    opacityLocation_ = glGetUniformLocation(program_, "opacity");
    pitch_ = upload(pitchMesh());
    car_ = upload(carMesh());
    ball_ = upload(ballMesh());
    ghost_ = upload(ghostMesh());
}

SceneRenderer::~SceneRenderer() {
    for (Buffer* buffer : {&pitch_, &car_, &ball_, &ghost_}) {
        glDeleteBuffers(1, &buffer->vertexBuffer);
        glDeleteVertexArrays(1, &buffer->vertexArray);
    }
    glDeleteProgram(program_);
}

SceneRenderer::Buffer SceneRenderer::upload(const Mesh& mesh) {
    Buffer buffer;
    std::vector<MeshVertex> vertices = mesh.triangles;
    vertices.insert(vertices.end(), mesh.lines.begin(), mesh.lines.end());
    buffer.triangleVertices = static_cast<int>(mesh.triangles.size());
    buffer.lineVertices = static_cast<int>(mesh.lines.size());
    glGenVertexArrays(1, &buffer.vertexArray);
    glGenBuffers(1, &buffer.vertexBuffer);
    glBindVertexArray(buffer.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    const std::size_t offsets[3] = {offsetof(MeshVertex, position), offsetof(MeshVertex, normal),
                                    offsetof(MeshVertex, colour)};
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glEnableVertexAttribArray(attribute);
        // GL takes the attribute's offset into the bound buffer as a pointer.
        const void* offset = reinterpret_cast<const void*>(offsets[attribute]);  // NOLINT(performance-no-int-to-ptr)
        glVertexAttribPointer(attribute, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offset);
    }
    glBindVertexArray(0);
    return buffer;
}

void SceneRenderer::drawBuffer(const Buffer& buffer, const float* model) {
    glUniformMatrix4fv(modelLocation_, 1, GL_FALSE, model);
    glBindVertexArray(buffer.vertexArray);
    if (buffer.triangleVertices > 0) glDrawArrays(GL_TRIANGLES, 0, buffer.triangleVertices);
    if (buffer.lineVertices > 0) glDrawArrays(GL_LINES, buffer.triangleVertices, buffer.lineVertices);
}

void SceneRenderer::drawGhost(const host::CarState& ghost) {
    const std::array<float, 16> model = carModel(ghost);
    glBindVertexArray(ghost_.vertexArray);
    glUniformMatrix4fv(modelLocation_, 1, GL_FALSE, model.data());
    // The body after everything opaque, blended, testing depth but writing none: the player's car
    // shows through it and in front of it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glUniform4f(tintLocation_, ghostColour[0] / 255.0f, ghostColour[1] / 255.0f, ghostColour[2] / 255.0f,
                ghostTintShare);
    glUniform1f(opacityLocation_, ghostBodyOpacity);
    glDrawArrays(GL_TRIANGLES, 0, ghost_.triangleVertices);
    // The outline over everything, so that the ghost reads where the car stands in front of it.
    std::array<float, 16> outline = model;
    for (std::size_t i = 0; i < 12; ++i) {
        if (i % 4 != 3) outline[i] *= ghostOutlineScale;
    }
    glUniformMatrix4fv(modelLocation_, 1, GL_FALSE, outline.data());
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glUniform4f(tintLocation_, 0.0f, 0.0f, 0.0f, 0.0f);
    glUniform1f(opacityLocation_, 1.0f);
    glDrawArrays(GL_LINES, ghost_.triangleVertices, ghost_.lineVertices);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::draw(const host::Camera& camera, const host::GameWorld& world,
                         const std::optional<host::CarState>& ghost) {
    glViewport(0, 0, camera.width, camera.height);
    glClearColor(skyColour[0], skyColour[1], skyColour[2], 1.0f);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!shaders_) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    const std::array<float, 16> clip = camera.clipMatrix(nearDepth, farDepth);
    glUniformMatrix4fv(clipLocation_, 1, GL_FALSE, clip.data());
    glUniform4f(tintLocation_, 0.0f, 0.0f, 0.0f, 0.0f);
    glUniform1f(opacityLocation_, 1.0f);
    drawBuffer(pitch_, identity.data());
    if (world.ballId()) {
        std::array<float, 16> model = identity;
        model[12] = world.ball.location.X;
        model[13] = world.ball.location.Y;
        model[14] = world.ball.location.Z;
        drawBuffer(ball_, model.data());
    }
    if (world.carId()) drawBuffer(car_, carModel(world.car).data());
    if (ghost) drawGhost(*ghost);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

}  // namespace sandbox
