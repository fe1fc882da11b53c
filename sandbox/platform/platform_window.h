// The window's platform, one small layer with one source per platform: SDL 2 with an OpenGL 3.3
// core context on the desktop (sdl_platform_window.cpp), emscripten's GLFW and html5.h with
// WebGL 2 in the browser (web_platform_window.cpp). It owns the window and its GL context, feeds
// input to Dear ImGui's platform back end and reports it as InputEvent, reads the pads, runs the
// frame loop and makes the user's files last.
//
// Index: PlatformWindow (open, the GUI back ends, a frame's input and picture, made-up input);
// PadDevice (a pad made up in software); runFrameLoop; displayAvailable; platformWritesThrough.
#pragma once

#include "failure.h"
#include "input_event.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sandbox {

struct PlatformOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Quelmara freeplay";
    // "auto", "on" or "off" (window_variables.h); where the platform chooses none, it is ignored.
    std::string multisampling;
    // Wait for the display between frames.
    bool vsync = true;
};

struct DrawableSize {
    int width = 0;
    int height = 0;
};

class PlatformWindow {
public:
    // Opens the window with its GL context made current, or says why it cannot.
    [[nodiscard]] static host::Expected<std::unique_ptr<PlatformWindow>> open(const PlatformOptions& options);
    ~PlatformWindow();
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    // Dear ImGui's platform and OpenGL 3 back ends, on the ImGui context current when called: attach
    // once that context exists, detach before it goes.
    void attachGui();
    void detachGui();
    // The back ends' part of ImGui::NewFrame (call just before it), and drawing what ImGui::Render
    // made (call after the 3D scene).
    void beginGuiFrame();
    void drawGui();
    // The GLSL version line (and precision, where needed) for this platform's shaders.
    static const char* shaderPrelude();

    // Once a frame, before reading keys or pads: the events since the last call, each also given
    // to ImGui. The pads and held keys are brought up to date too.
    [[nodiscard]] std::vector<InputEvent> takeEvents();
    bool keyHeld(Key key) const;
    const std::vector<PadState>& pads() const;
    // Console lines sent from outside the program since the last call (the page's own commands in
    // the browser; none on the desktop).
    [[nodiscard]] std::vector<std::string> takeOutsideLines();

    DrawableSize drawableSize() const;
    // Shows the frame drawn.
    void present();
    // A clock in seconds for measuring frames.
    double seconds() const;

    // Made-up input for scripts, taken with the next takeEvents() as if it were the user's; a key
    // pushed down is held (keyHeld) until it is pushed up.
    void pushKey(Key key, bool down);
    void movePointer(int x, int y);
    void pushClick(int x, int y, bool down);

    // Makes the user's files written so far last beyond the program (the browser's files live in
    // memory until written to its storage); nothing on the desktop, whose files are on disk.
    void persistFiles();

    // What open() makes it from; a state only open() can make.
    struct State;
    explicit PlatformWindow(std::unique_ptr<State> state);

private:
    std::unique_ptr<State> state_;
};

// A pad made up in software, which the window reads as any other pad. Needs no window.
class PadDevice {
public:
    PadDevice();
    ~PadDevice();
    PadDevice(const PadDevice&) = delete;
    PadDevice& operator=(const PadDevice&) = delete;

    // Plugs it in, or says why it cannot be.
    [[nodiscard]] host::Expected<> attach();
    void detach();
    bool attached() const;
    // The stick and buttons it reports from now on.
    void set(const PadState& state);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Runs `frame` once per displayed frame until it returns false. The desktop returns when done; the
// browser owns its frame loop, so there it returns at once and `frame` (with all it holds) lives
// on, called from the browser, until it returns false.
void runFrameLoop(std::function<bool()> frame);

// Whether a display is there to open a window on.
bool displayAvailable();

// Whether the user's files must be written as they change rather than at exit: true in the browser,
// where the program is never told that it ends.
extern const bool platformWritesThrough;

}  // namespace sandbox
