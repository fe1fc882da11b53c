// The desktops' platform (Linux and Windows): SDL 2 with an OpenGL 3.3 core context, Dear ImGui's
// SDL 2 back end.
#include "platform_window.h"

#if defined(_WIN32)
#include "gl_api.h"
#endif

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <array>
#include <cstdlib>
#include <map>
#include <utility>

namespace sandbox {

namespace {

// Samples per pixel asked of the driver; a driver that has none gets a window without.
constexpr int multisamples = 4;
// The largest value of an SDL pad axis.
constexpr double axisFullTravel = 32767.0;

// Judges by the driver's renderer text, so a context must be current; State::open calls it right
// after create(), which leaves the new one current. If the function or the text cannot be had, the
// answer is false and the multisampled window stays.
bool softwareRenderer() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned rendererName = 0x1F01;  // GL_RENDERER
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString ? reinterpret_cast<const char*>(getString(rendererName)) : nullptr;
    const std::string renderer = name ? name : "";
    // Searched for as parts of the text, because drivers add details such as versions around the
    // name.
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
           renderer.find("swrast") != std::string::npos;
}

// SDL's scancodes for our keys, found by name (ours are SDL's), both ways.
struct KeyTable {
    std::array<SDL_Scancode, keyCount> scancodes{};
    std::map<SDL_Scancode, Key> keys;
    KeyTable() {
        for (std::size_t i = 0; i < keyCount; ++i) {
            const Key key = static_cast<Key>(i);
            // The copy into a std::string gives SDL the terminated text that a string_view does
            // not promise.
            scancodes[i] = SDL_GetScancodeFromName(std::string(keyName(key)).c_str());
            // A name SDL does not know stays out of the map, so an event with an unknown scancode
            // cannot be taken for that key.
            if (scancodes[i] != SDL_SCANCODE_UNKNOWN) keys[scancodes[i]] = key;
        }
    }
};

// Built on the first call and shared from then on, so the name lookups are done once.
const KeyTable& keyTable() {
    static const KeyTable table;
    return table;
}

}  // namespace

// Owns all that SDL hands out for the window: the library itself, window, context and opened
// controllers. PlatformWindow::open fills it step by step and may drop it at any step, so the
// destructor copes with a half-filled one.
struct PlatformWindow::State {
    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool guiAttached = false;
    // Keyed by instance ID, which stays with a pad while it is connected; device indices shift as
    // pads come and go.
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    std::vector<PadState> pads;
    // Keys held down by pushKey: SDL's own keyboard state knows only the keyboard's.
    std::array<bool, keyCount> madeUpHeld{};

    // Controllers, context and window go before SDL_Quit, which ends the subsystems they belong
    // to.
    ~State() {
        for (auto& [id, controller] : controllers) SDL_GameControllerClose(controller);
        close();
        if (sdlStarted) SDL_Quit();
    }
    // The window and its context, multisampled where the driver offers it. A software renderer
    // (Mesa's llvmpipe, for one) pays for every sample on the processor, so there "auto" goes
    // without; "on" and "off" force it either way.
    [[nodiscard]] bool open(const PlatformOptions& options) {
        const bool wanted = options.multisampling != "off";
        // With "auto" the first try asks for 4 samples and the second for none, reached only if
        // the first fails. Any text other than "on" and "off" behaves as "auto".
        for (const int samples : {wanted ? multisamples : 0, 0}) {
            if (!create(options, samples)) continue;
            if (samples == 0 || options.multisampling == "on" || !softwareRenderer()) return true;
            // The renderer is known only once a context exists, so the multisampled window is made
            // first and replaced here if it turns out to be drawn in software.
            close();
            return create(options, 0);
        }
        return false;
    }
    [[nodiscard]] bool create(const PlatformOptions& options, int samples) {
        // SDL reads these attributes when it creates the window and context, so they must all be
        // set before either call.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        // A window whose context failed is destroyed at once, so the next try does not overwrite
        // its pointer and lose it.
        if (!context) close();
        return context != nullptr;
    }
    // The context goes before the window it was made for. Clearing both pointers makes a second
    // call harmless, which the destructor relies on after a failed create().
    void close() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
    }
    // Takes a device index, not an instance ID. Joysticks that SDL has no controller mapping for
    // are skipped.
    void openController(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
        if (!controller) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        // A pad present at start is opened by PlatformWindow::open and then announced again by
        // SDL's added event. SDL counts opens of the same pad, so the extra one is given back and
        // the stored pointer stays open.
        if (controllers.count(id)) {
            SDL_GameControllerClose(controller);
        } else {
            controllers[id] = controller;
        }
    }
    // Rebuilds the list from nothing, in order of instance ID, so a pad's position can change when
    // another is unplugged.
    void readPads() {
        pads.clear();
        for (const auto& [id, controller] : controllers) {
            PadState pad;
            pad.leftX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX) / axisFullTravel;
            pad.leftY = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY) / axisFullTravel;
            for (std::size_t b = 0; b < padButtonCount; ++b) {
                // The cast holds because PadButton lists its buttons in SDL's order.
                pad.buttons[b] = SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(b)) != 0;
            }
            pads.push_back(pad);
        }
    }
};

PlatformWindow::PlatformWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defaulted here rather than in the header because unique_ptr needs the complete State to delete
// it.
PlatformWindow::~PlatformWindow() = default;

// Starts SDL, makes the window, loads the GL functions on Windows, then opens the pads. Each early
// return destroys the state, which undoes the steps already taken.
host::Expected<std::unique_ptr<PlatformWindow>> PlatformWindow::open(const PlatformOptions& options) {
    auto state = std::make_unique<State>();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        return host::failure(std::string("cannot open a window: ") + SDL_GetError());
    }
    // Set only after SDL_Init has succeeded, so the destructor does not call SDL_Quit for a start
    // that failed.
    state->sdlStarted = true;
    if (!state->open(options)) {
        return host::failure(std::string("cannot open an OpenGL 3.3 window: ") + SDL_GetError());
    }
    SDL_GL_MakeCurrent(state->window, state->context);
#if defined(_WIN32)
    // Windows gives out driver functions for the current context, so this has to follow
    // SDL_GL_MakeCurrent and come before any drawing.
    if (const std::string missing = loadGlFunctions(SDL_GL_GetProcAddress); !missing.empty()) {
        return host::failure("cannot open an OpenGL 3.3 window: the driver has no " + missing);
    }
#endif
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) state->openController(i);
    // Lets pads() answer before the first takeEvents().
    state->readPads();
    return std::make_unique<PlatformWindow>(std::move(state));
}

void PlatformWindow::attachGui() {
    ImGui_ImplSDL2_InitForOpenGL(state_->window, state_->context);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    state_->guiAttached = true;
}

// Does nothing unless attached, so it can be called twice. The back ends are shut down in the
// reverse of the order they were started.
void PlatformWindow::detachGui() {
    if (!state_->guiAttached) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    state_->guiAttached = false;
}

void PlatformWindow::beginGuiFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
}

void PlatformWindow::drawGui() { ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData()); }

const char* PlatformWindow::shaderPrelude() { return "#version 330 core\n"; }

// Empties SDL's queue, turning the events the program uses into InputEvents and keeping the
// controller list up to date on the way.
std::vector<InputEvent> PlatformWindow::takeEvents() {
    std::vector<InputEvent> events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // ImGui gets the event before the switch, so it also sees those dropped below, such as key
        // releases, mouse buttons and keys missing from the table.
        if (state_->guiAttached) ImGui_ImplSDL2_ProcessEvent(&event);
        InputEvent taken;
        switch (event.type) {
            case SDL_QUIT:
                taken.kind = InputEvent::Kind::Quit;
                events.push_back(taken);
                break;
            case SDL_KEYDOWN: {
                const auto& keys = keyTable().keys;
                const auto found = keys.find(event.key.keysym.scancode);
                if (found == keys.end()) break;
                taken.kind = InputEvent::Kind::KeyDown;
                taken.key = found->second;
                taken.repeat = event.key.repeat != 0;
                events.push_back(taken);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // For an added pad `which` is a device index; for a removed one, below, it is the
                // instance ID that keys the map.
                state_->openController(event.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                const auto it = state_->controllers.find(event.cdevice.which);
                if (it != state_->controllers.end()) {
                    SDL_GameControllerClose(it->second);
                    state_->controllers.erase(it);
                }
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
                // SDL can report buttons beyond the ones PadButton names, and casting those would
                // give a value outside the enumeration.
                if (event.cbutton.button >= padButtonCount) break;
                taken.kind = InputEvent::Kind::PadButtonDown;
                taken.button = static_cast<PadButton>(event.cbutton.button);
                events.push_back(taken);
                break;
            case SDL_MOUSEMOTION:
                // xrel and yrel count from the previous motion event, so one frame can yield
                // several drags that add up to the whole movement.
                if (!(event.motion.state & SDL_BUTTON_RMASK)) break;
                taken.kind = InputEvent::Kind::ViewDrag;
                taken.dx = static_cast<float>(event.motion.xrel);
                taken.dy = static_cast<float>(event.motion.yrel);
                events.push_back(taken);
                break;
            default:
                break;
        }
    }
    // Read after the loop, once polling has refreshed the pads and plugged or unplugged ones are
    // accounted for.
    state_->readPads();
    return events;
}

bool PlatformWindow::keyHeld(Key key) const {
    const SDL_Scancode scancode = keyTable().scancodes[static_cast<std::size_t>(key)];
    if (state_->madeUpHeld[static_cast<std::size_t>(key)]) return true;
    // SDL's array is refreshed as events are pumped, so this is the state at the last
    // takeEvents(). The unknown scancode is a valid index but stands for no key.
    return scancode != SDL_SCANCODE_UNKNOWN && SDL_GetKeyboardState(nullptr)[scancode] != 0;
}

const std::vector<PadState>& PlatformWindow::pads() const { return state_->pads; }

std::vector<std::string> PlatformWindow::takeOutsideLines() { return {}; }

DrawableSize PlatformWindow::drawableSize() const {
    DrawableSize size;
    SDL_GL_GetDrawableSize(state_->window, &size.width, &size.height);
    return size;
}

void PlatformWindow::present() { SDL_GL_SwapWindow(state_->window); }

// The counter starts at an arbitrary point, so only differences between two calls mean anything.
double PlatformWindow::seconds() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// The hold takes effect at once, while the event waits in SDL's queue for the next takeEvents().
// Pushing an event does not change SDL's own keyboard state, which is why the hold is recorded
// separately.
void PlatformWindow::pushKey(Key key, bool down) {
    const SDL_Scancode scancode = keyTable().scancodes[static_cast<std::size_t>(key)];
    state_->madeUpHeld[static_cast<std::size_t>(key)] = down;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(state_->window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&event);
}

// Moves the real pointer; SDL queues the motion event for the warp itself, so none is pushed here.
void PlatformWindow::movePointer(int x, int y) { SDL_WarpMouseInWindow(state_->window, x, y); }

// takeEvents() makes no InputEvent of a mouse button, so the click reaches only ImGui, and only
// while the GUI is attached.
void PlatformWindow::pushClick(int x, int y, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(state_->window);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void PlatformWindow::persistFiles() {}

// SDL's virtual joystick: SDL reports it as any other pad, hot-plug events and all.
struct PadDevice::State {
    SDL_Joystick* joystick = nullptr;
    // Meaningful only while `joystick` is set; detach() needs it because SDL removes a virtual pad
    // by index, not by pointer.
    int deviceIndex = -1;
};

PadDevice::PadDevice() : state_(std::make_unique<State>()) {}

PadDevice::~PadDevice() { detach(); }

host::Expected<> PadDevice::attach() {
    // Attaching twice counts as success and keeps the first pad.
    if (state_->joystick) return {};
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // Declared as a game controller with SDL's full set of axes and buttons, so that the
    // controller numbers used in set() are also its joystick numbers.
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = SDL_CONTROLLER_AXIS_MAX;
    description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    description.name = "Quelmara sandbox pad";
    const int index = SDL_JoystickAttachVirtualEx(&description);
    state_->joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!state_->joystick) return host::failure(SDL_GetError());
    state_->deviceIndex = index;
    return {};
}

// The handle is closed before the device behind it is removed. Without a pad it does nothing, so
// the destructor can call it unconditionally.
void PadDevice::detach() {
    if (!state_->joystick) return;
    SDL_JoystickClose(state_->joystick);
    state_->joystick = nullptr;
    SDL_JoystickDetachVirtual(state_->deviceIndex);
}

bool PadDevice::attached() const { return state_->joystick != nullptr; }

void PadDevice::set(const PadState& pad) {
    if (!state_->joystick) return;
    // The reverse of readPads: 1.0 becomes 32767 and 0.5 becomes 16383, the fraction being cut
    // off. Values must lie within -1 to 1 to fit the 16 bits.
    auto axis = [](double value) { return static_cast<Sint16>(value * axisFullTravel); };
    // SDL applies the new values at its next joystick update, so the window sees them with its
    // next takeEvents().
    SDL_JoystickSetVirtualAxis(state_->joystick, SDL_CONTROLLER_AXIS_LEFTX, axis(pad.leftX));
    SDL_JoystickSetVirtualAxis(state_->joystick, SDL_CONTROLLER_AXIS_LEFTY, axis(pad.leftY));
    for (std::size_t b = 0; b < padButtonCount; ++b) {
        SDL_JoystickSetVirtualButton(state_->joystick, static_cast<int>(b), pad.buttons[b] ? 1 : 0);
    }
}

void runFrameLoop(std::function<bool()> frame) {
    // Kept here for the loop, as the browser's keeps it for the page.
    const std::function<bool()> loop = std::move(frame);
    // Nothing here waits: the pace comes from `frame` itself, for instance from present() with
    // vsync on. It runs at least once.
    while (loop()) {
    }
}

bool displayAvailable() {
#if defined(_WIN32)
    // A Windows program always runs on a desktop.
    return true;
#else
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 && *x11) || (wayland && *wayland);
#endif
}

// A const at namespace scope is private to its source unless declared extern first, as the header
// does.
const bool platformWritesThrough = false;

}  // namespace sandbox
