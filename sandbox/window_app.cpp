/*
 * Opens the window and runs its frame loop. A script step comes first in each pass, then SDL's
 * events, the steering, the simulation frames that are due, and last the drawing and the swap. The
 * scene, the plugin's drawing and the host's windows all go through Dear ImGui's draw lists, so
 * one render call at the end shows them. Script and VirtualPad add console commands that feed
 * made-up mouse and pad input in through SDL, where it takes the same way as real input. Lifetimes
 * nest: SDL outlasts the OpenGL context, which outlasts the GUI.
 */
#include "window_app.h"

#include "console_window.h"
#include "controls.h"
#include "sandbox.h"
#include "scene_view.h"

#include "gui_context.h"
#include "settings_window.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <fmt/format.h>
#include <imgui.h>
#include <stb/stb_image_write.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace sandbox {

namespace {

constexpr double frameSeconds = 1.0 / physicsTicksPerSecond;
// At most this many simulation frames to catch up per drawn frame, so a stall does not snowball.
constexpr int maxCatchUpFrames = 8;
// The chase camera: behind and above the held car, looking a little to its right so that the
// car stands left of the host's windows. World units.
constexpr Vector chaseEye = {150.0f, 2650.0f, 1260.0f};
constexpr Vector chaseTarget = {150.0f, 2000.0f, 1000.0f};

// Saves the frame just drawn. It must be called with the OpenGL context current and before the
// buffers are swapped, because it reads the back buffer, whose content is undefined after a swap.
// Returns false when the file cannot be written.
bool writePng(const std::filesystem::path& path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows run bottom up; a PNG's top down.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < height; ++y) {
        // For a height of 720, row 0 of the picture comes from row 719 of the pixels read.
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    }
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    return stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row)) != 0;
}

// Console lines run a few at a time as the frames go, and mouse events made up for them.
class Script {
public:
    Script(Sandbox& sandbox, SDL_Window* window) : sandbox_(sandbox), window_(window) {
        sandbox_.host().console().registerCommand(
            host::hostOwner,
            host::Command{"sandbox_click", "sandbox_click X Y: clicks the window there", 0, host::hostOwner,
                          [this](const std::vector<std::string>& words) { click(words); }});
    }

    bool load(const std::filesystem::path& path) {
        std::ifstream in(path);
        if (!in) return false;
        for (std::string line; std::getline(in, line);) lines_.push_back(line);
        return true;
    }

    // Runs lines until one asks to wait, or takes the next step of a made-up click.
    void step() {
        // A click in progress has the frame to itself: one step a call, and no script line until
        // the queue is empty.
        if (!clickSteps_.empty()) {
            clickSteps_.front()();
            clickSteps_.pop_front();
            return;
        }
        // "sandbox_wait 2" sets 2 and ends the loop below; the next two calls only count down, and
        // the line after it runs on the third. A wait of 0 or less lets the loop go on at once.
        if (wait_ > 0) {
            --wait_;
            return;
        }
        while (!lines_.empty() && wait_ == 0 && clickSteps_.empty()) {
            const std::string line = lines_.front();
            lines_.pop_front();
            int frames = 0;
            if (std::sscanf(line.c_str(), " sandbox_wait %d", &frames) == 1) {
                wait_ = std::max(0, frames);
            } else {
                sandbox_.runLine(line);
            }
        }
    }

private:
    void click(const std::vector<std::string>& words) {
        int x = 0, y = 0;
        if (words.size() != 3 || std::sscanf(words[1].c_str(), "%d", &x) != 1 ||
            std::sscanf(words[2].c_str(), "%d", &y) != 1) {
            sandbox_.host().console().log("sandbox_click: usage: sandbox_click X Y");
            return;
        }
        // The pointer really moves (the GUI reads where it is), then the button goes down for one
        // frame and comes up on the next.
        auto button = [this, x, y](Uint32 type) {
            // SDL copies the event into its queue. step() runs before the frame loop polls, so the
            // event is handled in the same frame.
            SDL_Event event{};
            event.type = type;
            event.button.windowID = SDL_GetWindowID(window_);
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
            SDL_PushEvent(&event);
        };
        auto move = [this, x, y] { SDL_WarpMouseInWindow(window_, x, y); };
        // One step a frame: two moves, button down, button up, then an empty step that gives the
        // GUI a frame to act on the release. For a click asked for on frame 10 these are frames 11
        // to 15, and the next script line runs on frame 16. The steps run after click() has
        // returned, so they hold x and y by value.
        clickSteps_.insert(clickSteps_.end(), {move, move, [button] { button(SDL_MOUSEBUTTONDOWN); },
                                               [button] { button(SDL_MOUSEBUTTONUP); }, [] {}});
    }

    Sandbox& sandbox_;
    SDL_Window* window_;
    std::deque<std::string> lines_;
    std::deque<std::function<void()>> clickSteps_;
    int wait_ = 0;
};

// A gamepad made up in software, plugged in and out through the console, for scripts and tests:
// SDL treats it as any other pad, hot-plug events and all.
class VirtualPad {
public:
    explicit VirtualPad(Sandbox& sandbox) : sandbox_(sandbox) {
        sandbox_.host().console().registerCommand(
            host::hostOwner,
            host::Command{"sandbox_pad",
                          "sandbox_pad attach | detach | stick X Y | shoulders LEFT RIGHT: a pad made up in software", 0,
                          host::hostOwner, [this](const std::vector<std::string>& words) { command(words); }});
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    ~VirtualPad() { detach(); }

private:
    void say(const std::string& line) { sandbox_.host().console().log(line); }

    void command(const std::vector<std::string>& words) {
        const std::string usage = "sandbox_pad: usage: sandbox_pad attach | detach | stick X Y | shoulders LEFT RIGHT";
        double a = 0.0, b = 0.0;
        // The size is tested first, so words[2] and words[3] are read only when they exist. The
        // range test, which NaN fails too, keeps the scaled values below inside a Sint16.
        const bool twoNumbers = words.size() == 4 && std::sscanf(words[2].c_str(), "%lf", &a) == 1 &&
                                std::sscanf(words[3].c_str(), "%lf", &b) == 1 && a >= -1.0 && a <= 1.0 &&
                                b >= -1.0 && b <= 1.0;
        if (words.size() == 2 && words[1] == "attach") {
            attach();
        } else if (words.size() == 2 && words[1] == "detach") {
            detach();
        } else if (twoNumbers && words[1] == "stick") {
            if (!joystick_) return say("sandbox_pad: no pad is attached");
            // 1.0 becomes 32767, -1.0 becomes -32767 and 0.5 becomes 16383, the fraction being cut
            // off.
            SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(a * 32767.0));
            SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(b * 32767.0));
        } else if (twoNumbers && words[1] == "shoulders") {
            if (!joystick_) return say("sandbox_pad: no pad is attached");
            SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, a != 0.0 ? 1 : 0);
            SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, b != 0.0 ? 1 : 0);
        } else {
            say(usage);
        }
    }

    void attach() {
        if (joystick_) return say("sandbox_pad: a pad is attached already");
        SDL_VirtualJoystickDesc description{};
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        description.naxes = SDL_CONTROLLER_AXIS_MAX;
        description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        description.name = "Quelmara sandbox pad";
        const int index = SDL_JoystickAttachVirtualEx(&description);
        joystick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        if (!joystick_) return say(std::string("sandbox_pad: cannot attach a pad: ") + SDL_GetError());
        deviceIndex_ = index;
    }

    // Does nothing without a pad, so the command and the destructor can both call it. The handle
    // is closed before its device is taken away.
    void detach() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        SDL_JoystickDetachVirtual(deviceIndex_);
    }

    Sandbox& sandbox_;
    SDL_Joystick* joystick_ = nullptr;
    int deviceIndex_ = -1;
};

void drawStatus(const Controls& controls, const AirInput& input, bool autopilot) {
    const ImGuiIO& io = ImGui::GetIO();
    const std::string status =
        fmt::format("{:.0f} fps   pitch {:+.2f}  yaw {:+.2f}  roll {:+.2f}{}   pads {}   F2 windows", io.Framerate,
                    input.pitch, input.yaw, input.roll, autopilot ? "  (autopilot)" : "", controls.padCount());
    ImGui::GetForegroundDrawList()->AddText(ImVec2(8.0f, io.DisplaySize.y - 20.0f), IM_COL32(230, 230, 230, 255),
                                            status.c_str());
}

}  // namespace

bool displayAvailable() {
    // Only the environment is looked at, nothing is opened; a variable that is set but empty
    // counts as no display.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int runWindow(Sandbox& sandbox, const WindowOptions& options) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "freeplay: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("Quelmara freeplay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        std::fprintf(stderr, "freeplay: cannot open an OpenGL 3 window: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_MakeCurrent(window, gl);
    // A run of counted frames does not wait for the display; otherwise a swap is asked to wait for
    // the refresh.
    SDL_GL_SetSwapInterval(options.frames ? 0 : 1);

    int status = 0;
    {
        // This block ends before the OpenGL context and SDL are torn down, so that the pads,
        // windows and GUI in it are destroyed while both still exist.
        host::GuiContext gui(ImVec2(static_cast<float>(options.width), static_cast<float>(options.height)));
        gui.makeCurrent();
        ImGui_ImplSDL2_InitForOpenGL(window, gl);
        ImGui_ImplOpenGL3_Init("#version 130");

        Controls controls;
        controls.openPresentPads();
        host::SettingsWindow settings(sandbox.host());
        ConsoleWindow console(sandbox);
        Script script(sandbox, window);
        VirtualPad virtualPad(sandbox);
        if (!options.script.empty() && !script.load(options.script)) {
            std::fprintf(stderr, "freeplay: cannot read the script %s\n", options.script.c_str());
            status = 1;
        }
        if (options.autopilot) {
            sandbox.runLine("QLM_enabled 1");
            sandbox.runLine("quelmara");
            sandbox.setAutopilot(true);
        }

        bool showWindows = true;
        bool steeredLastFrame = false;
        bool running = status == 0;
        double owed = 0.0;
        Uint64 last = SDL_GetPerformanceCounter();
        for (int drawn = 0; running; ++drawn) {
            script.step();
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                ImGui_ImplSDL2_ProcessEvent(&event);
                controls.handle(event);
                if (event.type == SDL_QUIT) running = false;
                if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_F2 && !event.key.repeat) {
                    showWindows = !showWindows;
                }
            }

            // Keys and pads take over from the autopilot and from inputs held through the console;
            // letting go of them leaves the car without input.
            const bool keyboard = !ImGui::GetIO().WantCaptureKeyboard;
            // While the GUI wants the keyboard, for example with a text field in focus, keys typed
            // there are not to steer the car.
            const bool steering = controls.active(keyboard);
            if (steering) {
                sandbox.setAutopilot(false);
                sandbox.setInput(controls.read(keyboard));
            } else if (steeredLastFrame) {
                // Sent once, on the frame the controls are let go; on later frames the input is
                // left alone, so one set through the console holds.
                sandbox.setInput(AirInput{});
            }
            steeredLastFrame = steering;

            const Uint64 now = SDL_GetPerformanceCounter();
            owed += static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
            last = now;
            // A counted run ignores the clock, so the number of simulation frames is the same on a
            // fast and a slow machine.
            if (options.frames) {
                sandbox.runFrame();
            } else {
                // At 60 drawn frames a second about 16.7 ms is owed each time, which makes two
                // simulation frames; what is left under one frame is carried over.
                for (int step = 0; owed >= frameSeconds && step < maxCatchUpFrames; ++step) {
                    sandbox.runFrame();
                    owed -= frameSeconds;
                }
                // A stall of 100 ms is 12 frames: 8 run now and 4 are carried over. One of 200 ms
                // is 24: 8 run, and the 16 left are over the limit and dropped, so game time falls
                // behind the clock.
                if (owed > frameSeconds * maxCatchUpFrames) owed = 0.0;
            }

            int width = 0, height = 0;
            // The drawable size is in pixels, which on a high-density display can differ from the
            // window's size. It is asked for on each frame because the window can be resized.
            SDL_GL_GetDrawableSize(window, &width, &height);
            host::Camera& camera = sandbox.host().canvas().camera;
            camera.eye = chaseEye;
            camera.target = chaseTarget;
            camera.width = width;
            camera.height = height;

            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplSDL2_NewFrame();
            ImGui::NewFrame();
            // The background list lies behind the windows, and what is added later covers what
            // came before, so the plugin's drawing goes in after the scene.
            ImDrawList* background = ImGui::GetBackgroundDrawList();
            drawScene(background, camera, sandbox.host().game());
            drawCanvas(background, sandbox.host().canvas().calls());
            if (showWindows) {
                settings.draw(gui.context());
                console.draw();
            }
            drawStatus(controls, sandbox.input(), sandbox.autopilot());
            ImGui::Render();

            glViewport(0, 0, width, height);
            glClearColor(0.18f, 0.22f, 0.30f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

            // drawn counts from 0, so with 3 frames this holds when drawn is 2. The picture is
            // taken here, ahead of the swap.
            if (options.frames && drawn + 1 >= *options.frames) {
                if (!options.screenshot.empty() && !writePng(options.screenshot, width, height)) {
                    std::fprintf(stderr, "freeplay: cannot write %s\n", options.screenshot.c_str());
                    status = 1;
                }
                running = false;
            }
            SDL_GL_SwapWindow(window);
        }
        // The backends are shut down while the GUI and OpenGL contexts they use still exist.
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace sandbox
