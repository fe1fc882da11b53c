// The window's main loop: events, the simulation's fixed steps, then one drawn frame.
#include "window_app.h"

#include "camera_rig.h"
#include "canvas_view.h"
#include "console_window.h"
#include "controls.h"
#include "frame_timer.h"
#include "progress_window.h"
#include "replay_command.h"
#include "sandbox.h"
#include "scene_renderer.h"
#include "screen_capture.h"
#include "script.h"
#include "status_line.h"
#include "virtual_pad.h"
#include "window_variables.h"

#include "gui_context.h"
#include "settings_window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace sandbox {

namespace {

constexpr double frameSeconds = physicsSecondsPerTick;
// At most this many simulation frames to catch up per drawn frame, so a stall does not snowball.
constexpr int maxCatchUpFrames = 8;
// Samples per pixel asked of the driver; a driver that has none gets a window without.
constexpr int multisamples = 4;

// The window and its OpenGL 3.3 core context, multisampled where the driver offers it. A
// software renderer (Mesa's llvmpipe, for one) pays for every sample on the processor, so there
// "auto" goes without; "on" and "off" force it either way.
// It owns both handles: it cannot be copied, and closes them when it goes.
struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    GlWindow() = default;
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    [[nodiscard]] bool open(const WindowOptions& options, const std::string& multisampling) {
        const bool wanted = multisampling != multisampleOff;
        for (const int samples : {wanted ? multisamples : 0, 0}) {
            if (!create(options, samples)) continue;
            if (samples == 0 || multisampling == multisampleOn || !softwareRenderer()) return true;
            close();
            return create(options, 0);
        }
        return false;
    }
    [[nodiscard]] bool create(const WindowOptions& options, int samples) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window = SDL_CreateWindow("Quelmara freeplay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context) close();
        return context != nullptr;
    }
    static bool softwareRenderer() {
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned rendererName = 0x1F01;  // GL_RENDERER
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const char* name = getString ? reinterpret_cast<const char*>(getString(rendererName)) : nullptr;
        const std::string renderer = name ? name : "";
        return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
               renderer.find("swrast") != std::string::npos;
    }
    void close() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
    }
    ~GlWindow() { close(); }
};

CameraMode cameraMode(const host::Console& console) {
    const host::Variable* variable = console.variable(cameraVariable);
    return variable && variable->value == orbitCameraName ? CameraMode::Orbit : CameraMode::Chase;
}

double secondsSince(Uint64 start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Everything the open window holds, and its loop.
class WindowApp {
public:
    WindowApp(Sandbox& sandbox, const WindowOptions& options, GlWindow& gl)
        : sandbox_(sandbox),
          options_(options),
          gl_(gl),
          gui_(ImVec2(static_cast<float>(options.width), static_cast<float>(options.height))),
          controls_(sandbox.host().console()),
          settings_(sandbox.host()),
          console_(sandbox),
          script_(sandbox, gl.window),
          virtualPad_(sandbox),
          capture_(sandbox) {
        gui_.makeCurrent();
        ImGui_ImplSDL2_InitForOpenGL(gl.window, gl.context);
        ImGui_ImplOpenGL3_Init("#version 330 core");
        controls_.openPresentPads();
        if (options.history) progress_.emplace(sandbox, options.history->path(), options.playback);
    }
    ~WindowApp() {
        scene_.reset();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }

    [[nodiscard]] int run() {
        scene_.emplace();
        if (scene_->error()) std::fprintf(stderr, "freeplay: %s\n", scene_->error()->c_str());
        if (const auto failed = options_.script.empty() ? std::nullopt : script_.load(options_.script)) {
            std::fprintf(stderr, "freeplay: cannot read the script %s: %s\n", options_.script.c_str(), failed->c_str());
            return 1;
        }
        if (options_.autopilot) startTraining(true);
        int status = 0;
        Uint64 last = SDL_GetPerformanceCounter();
        for (int drawn = 0; running_; ++drawn) {
            const Uint64 frameStart = SDL_GetPerformanceCounter();
            script_.step();
            takeEvents();
            steer();
            if (options_.frames) {
                sandbox_.runFrame();
            } else {
                owed_ += secondsSince(last);
                for (int step = 0; owed_ >= frameSeconds && step < maxCatchUpFrames; ++step) {
                    sandbox_.runFrame();
                    owed_ -= frameSeconds;
                }
                if (owed_ > frameSeconds * maxCatchUpFrames) owed_ = 0.0;
            }
            last = SDL_GetPerformanceCounter();
            const bool lastFrame = options_.frames && drawn + 1 >= *options_.frames;
            if (!drawFrame(lastFrame)) status = 1;
            if (lastFrame) running_ = false;
            timer_.add(secondsSince(frameStart) * 1000.0);
        }
        if (options_.timing) std::printf("%s\n", timer_.summary().c_str());
        return status;
    }

private:
    void startTraining(bool withAutopilot) {
        sandbox_.startTraining();
        if (withAutopilot) sandbox_.setAutopilot(true);
    }

    void act(Action action) {
        host::Console& console = sandbox_.host().console();
        switch (action) {
            case Action::StartTraining:
                return startTraining(false);
            case Action::ToggleAutopilot:
                return sandbox_.setAutopilot(!sandbox_.autopilot());
            case Action::SwitchCamera:
                return console.setValue(console.find(cameraVariable),
                                        cameraMode(console) == CameraMode::Chase ? orbitCameraName : chaseCameraName);
            case Action::ResetCamera:
                return rig_.resetOrbit();
            default:
                return;
        }
    }

    void takeEvents() {
        controls_.refreshBindings();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            const bool keyboard = !ImGui::GetIO().WantCaptureKeyboard;
            if (const std::optional<Action> action = controls_.handle(event, keyboard)) act(*action);
            if (event.type == SDL_QUIT) running_ = false;
            if (keyboard && event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_F2 &&
                !event.key.repeat) {
                showWindows_ = !showWindows_;
            }
            // Esc ends a playback early; nothing when none runs.
            if (keyboard && event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE &&
                !event.key.repeat && options_.playback) {
                static_cast<void>(options_.playback->stop());
            }
            // A right-button drag over the view turns the orbit camera (and picks it).
            if (event.type == SDL_MOUSEMOTION && (event.motion.state & SDL_BUTTON_RMASK) &&
                !ImGui::GetIO().WantCaptureMouse) {
                host::Console& console = sandbox_.host().console();
                if (cameraMode(console) != CameraMode::Orbit)
                    console.setValue(console.find(cameraVariable), orbitCameraName);
                rig_.orbitBy(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel));
            }
        }
    }

    // Keys and pads take over from the autopilot and from inputs held through the console;
    // letting go of them leaves the car without input.
    void steer() {
        const bool keyboard = !ImGui::GetIO().WantCaptureKeyboard;
        const bool steering = controls_.active(keyboard);
        if (steering) {
            sandbox_.setAutopilot(false);
            sandbox_.setInput(controls_.read(keyboard));
            sandbox_.setSteerer(controls_.active(false) ? Steerer::Pad : Steerer::Keyboard);
        } else if (steeredLastFrame_) {
            sandbox_.setInput(AirInput{});
            sandbox_.setSteerer(Steerer::Script);
        }
        steeredLastFrame_ = steering;
    }

    bool drawFrame(bool lastFrame) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(gl_.window, &width, &height);
        host::Console& console = sandbox_.host().console();
        const CameraMode mode = cameraMode(console);
        host::Camera& camera = sandbox_.host().canvas().camera;
        camera = rig_.camera(mode, width, height);

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        drawCanvas(ImGui::GetBackgroundDrawList(), sandbox_.host().canvas().calls());
        if (showWindows_) {
            settings_.draw(gui_.context());
            console_.draw();
            if (progress_) progress_->draw();
        }
        const std::string source = steeredLastFrame_ ? "keys or pad" : sandbox_.autopilot() ? "autopilot" : "console";
        const std::optional<ParInfo> par = sandbox_.currentPar();
        drawStatusLine(statusText(ImGui::GetIO().Framerate, sandbox_.appliedInput(), source, controls_.padCount(),
                                  mode == CameraMode::Orbit ? orbitCameraName : chaseCameraName,
                                  par ? parText(*par) : std::string()));
        ImGui::Render();

        scene_->draw(camera, sandbox_.host().game());
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        bool ok = capture_.takeRequested(width, height);
        const auto failed = lastFrame && !options_.screenshot.empty()
                                ? writeBackBufferPng(options_.screenshot, width, height)
                                : std::nullopt;
        if (failed) {
            std::fprintf(stderr, "freeplay: cannot write %s: %s\n", options_.screenshot.c_str(), failed->c_str());
            ok = false;
        }
        SDL_GL_SwapWindow(gl_.window);
        return ok;
    }

    Sandbox& sandbox_;
    const WindowOptions& options_;
    GlWindow& gl_;
    host::GuiContext gui_;
    Controls controls_;
    host::SettingsWindow settings_;
    ConsoleWindow console_;
    Script script_;
    VirtualPad virtualPad_;
    ScreenCapture capture_;
    CameraRig rig_;
    std::optional<SceneRenderer> scene_;
    std::optional<ProgressWindow> progress_;
    FrameTimer timer_;
    bool running_ = true;
    bool showWindows_ = true;
    bool steeredLastFrame_ = false;
    double owed_ = 0.0;
};

}  // namespace

bool displayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int runWindow(Sandbox& sandbox, const WindowOptions& options) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "freeplay: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    int status = 1;
    {
        GlWindow gl;
        const host::Variable* multisampling = sandbox.host().console().variable(multisampleVariable);
        if (!gl.open(options, multisampling ? multisampling->value : multisampleAuto)) {
            std::fprintf(stderr, "freeplay: cannot open an OpenGL 3.3 window: %s\n", SDL_GetError());
        } else {
            SDL_GL_MakeCurrent(gl.window, gl.context);
            SDL_GL_SetSwapInterval(options.frames ? 0 : 1);
            WindowApp app(sandbox, options, gl);
            status = app.run();
        }
    }
    SDL_Quit();
    return status;
}

}  // namespace sandbox
