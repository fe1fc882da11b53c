// The browser's platform: emscripten's GLFW with a WebGL 2 context on the page's canvas, Dear
// ImGui's GLFW back end, the pads through html5.h (the browsers' standard mapping), and the frame
// loop owned by the browser (requestAnimationFrame). The user's files live in an IndexedDB-backed
// folder that the page mounts (sandbox/page/pre.js); persistFiles() writes them through to it.
#include "platform_window.h"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <utility>

namespace sandbox {

namespace {

// The page's canvas, as the page names it.
constexpr char canvasSelector[] = "#canvas";
// The standard mapping's buttons, by their index there; the triggers (6, 7) have no button of ours.
constexpr std::array<std::pair<int, PadButton>, padButtonCount> standardButtons = {{
    {0, PadButton::A},
    {1, PadButton::B},
    {2, PadButton::X},
    {3, PadButton::Y},
    {4, PadButton::LeftShoulder},
    {5, PadButton::RightShoulder},
    {8, PadButton::Back},
    {9, PadButton::Start},
    {10, PadButton::LeftStick},
    {11, PadButton::RightStick},
    {12, PadButton::DpadUp},
    {13, PadButton::DpadDown},
    {14, PadButton::DpadLeft},
    {15, PadButton::DpadRight},
    {16, PadButton::Guide},
}};

// GLFW's key for each of ours, in the order of Key.
constexpr std::array<int, keyCount> glfwKeys = {
    GLFW_KEY_A,
    GLFW_KEY_B,
    GLFW_KEY_C,
    GLFW_KEY_D,
    GLFW_KEY_E,
    GLFW_KEY_F,
    GLFW_KEY_G,
    GLFW_KEY_H,
    GLFW_KEY_I,
    GLFW_KEY_J,
    GLFW_KEY_K,
    GLFW_KEY_L,
    GLFW_KEY_M,
    GLFW_KEY_N,
    GLFW_KEY_O,
    GLFW_KEY_P,
    GLFW_KEY_Q,
    GLFW_KEY_R,
    GLFW_KEY_S,
    GLFW_KEY_T,
    GLFW_KEY_U,
    GLFW_KEY_V,
    GLFW_KEY_W,
    GLFW_KEY_X,
    GLFW_KEY_Y,
    GLFW_KEY_Z,
    GLFW_KEY_0,
    GLFW_KEY_1,
    GLFW_KEY_2,
    GLFW_KEY_3,
    GLFW_KEY_4,
    GLFW_KEY_5,
    GLFW_KEY_6,
    GLFW_KEY_7,
    GLFW_KEY_8,
    GLFW_KEY_9,
    GLFW_KEY_F1,
    GLFW_KEY_F2,
    GLFW_KEY_F3,
    GLFW_KEY_F4,
    GLFW_KEY_F5,
    GLFW_KEY_F6,
    GLFW_KEY_F7,
    GLFW_KEY_F8,
    GLFW_KEY_F9,
    GLFW_KEY_F10,
    GLFW_KEY_F11,
    GLFW_KEY_F12,
    GLFW_KEY_ENTER,
    GLFW_KEY_ESCAPE,
    GLFW_KEY_BACKSPACE,
    GLFW_KEY_TAB,
    GLFW_KEY_SPACE,
    GLFW_KEY_MINUS,
    GLFW_KEY_EQUAL,
    GLFW_KEY_LEFT_BRACKET,
    GLFW_KEY_RIGHT_BRACKET,
    GLFW_KEY_BACKSLASH,
    GLFW_KEY_SEMICOLON,
    GLFW_KEY_APOSTROPHE,
    GLFW_KEY_GRAVE_ACCENT,
    GLFW_KEY_COMMA,
    GLFW_KEY_PERIOD,
    GLFW_KEY_SLASH,
    GLFW_KEY_INSERT,
    GLFW_KEY_DELETE,
    GLFW_KEY_HOME,
    GLFW_KEY_END,
    GLFW_KEY_PAGE_UP,
    GLFW_KEY_PAGE_DOWN,
    GLFW_KEY_RIGHT,
    GLFW_KEY_LEFT,
    GLFW_KEY_DOWN,
    GLFW_KEY_UP,
    GLFW_KEY_KP_0,
    GLFW_KEY_KP_1,
    GLFW_KEY_KP_2,
    GLFW_KEY_KP_3,
    GLFW_KEY_KP_4,
    GLFW_KEY_KP_5,
    GLFW_KEY_KP_6,
    GLFW_KEY_KP_7,
    GLFW_KEY_KP_8,
    GLFW_KEY_KP_9,
    GLFW_KEY_KP_ENTER,
    GLFW_KEY_KP_ADD,
    GLFW_KEY_KP_SUBTRACT,
    GLFW_KEY_KP_MULTIPLY,
    GLFW_KEY_KP_DIVIDE,
    GLFW_KEY_KP_DECIMAL,
    GLFW_KEY_LEFT_CONTROL,
    GLFW_KEY_LEFT_SHIFT,
    GLFW_KEY_LEFT_ALT,
    GLFW_KEY_RIGHT_CONTROL,
    GLFW_KEY_RIGHT_SHIFT,
    GLFW_KEY_RIGHT_ALT,
};

std::optional<Key> keyOfGlfw(int glfwKey) {
    const auto found = std::find(glfwKeys.begin(), glfwKeys.end(), glfwKey);
    if (found == glfwKeys.end()) return std::nullopt;
    return static_cast<Key>(found - glfwKeys.begin());
}

// Pads made up in software (PadDevice), read with the real ones.
std::vector<const PadState*>& madeUpPads() {
    static std::vector<const PadState*> pads;
    return pads;
}

// Console lines the page sent (quelmara_console_line), waiting for the next frame.
std::deque<std::string>& pageLines() {
    static std::deque<std::string> lines;
    return lines;
}

// The one window's events, filled by GLFW's callbacks (which hand over to ImGui's).
struct Inputs {
    std::vector<InputEvent> events;
    std::array<bool, keyCount> held{};
    bool dragging = false;
    double lastX = 0.0, lastY = 0.0;
    std::optional<std::pair<double, double>> madeUpPointer;
    bool madeUpButton = false;
};

Inputs& inputs() {
    static Inputs state;
    return state;
}

void onKey(GLFWwindow* /*window*/, int glfwKey, int /*scancode*/, int action, int /*mods*/) {
    const std::optional<Key> key = keyOfGlfw(glfwKey);
    if (!key) return;
    Inputs& state = inputs();
    state.held[static_cast<std::size_t>(*key)] = action != GLFW_RELEASE;
    if (action == GLFW_RELEASE) return;
    InputEvent event;
    event.kind = InputEvent::Kind::KeyDown;
    event.key = *key;
    event.repeat = action == GLFW_REPEAT;
    state.events.push_back(event);
}

void onMouseButton(GLFWwindow* /*window*/, int button, int action, int /*mods*/) {
    if (button == GLFW_MOUSE_BUTTON_RIGHT) inputs().dragging = action == GLFW_PRESS;
}

void onCursor(GLFWwindow* /*window*/, double x, double y) {
    Inputs& state = inputs();
    if (state.dragging) {
        InputEvent event;
        event.kind = InputEvent::Kind::ViewDrag;
        event.dx = static_cast<float>(x - state.lastX);
        event.dy = static_cast<float>(y - state.lastY);
        state.events.push_back(event);
    }
    state.lastX = x;
    state.lastY = y;
}

}  // namespace

struct PlatformWindow::State {
    GLFWwindow* window = nullptr;
    bool guiAttached = false;
    std::vector<PadState> pads;
    // The buttons held on each pad at the last look, for the buttons' going down.
    std::vector<std::array<bool, padButtonCount>> heldButtons;
    int presented = 0;

    ~State() {
        if (window) glfwDestroyWindow(window);
        glfwTerminate();
    }
    // The canvas follows the size the page gives it.
    void followPageSize() const {
        double cssWidth = 0.0, cssHeight = 0.0;
        if (emscripten_get_element_css_size(canvasSelector, &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) return;
        const int width = std::max(1, static_cast<int>(cssWidth));
        const int height = std::max(1, static_cast<int>(cssHeight));
        int current = 0, currentHeight = 0;
        glfwGetWindowSize(window, &current, &currentHeight);
        if (current != width || currentHeight != height) glfwSetWindowSize(window, width, height);
    }
    void readPads(std::vector<InputEvent>& events) {
        pads.clear();
        if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
            const int count = emscripten_get_num_gamepads();
            for (int i = 0; i < count; ++i) {
                EmscriptenGamepadEvent status{};
                if (emscripten_get_gamepad_status(i, &status) != EMSCRIPTEN_RESULT_SUCCESS || !status.connected)
                    continue;
                PadState pad;
                if (status.numAxes >= 2) {
                    pad.leftX = status.axis[0];
                    pad.leftY = status.axis[1];
                }
                for (const auto& [index, button] : standardButtons) {
                    if (index < status.numButtons)
                        pad.buttons[static_cast<std::size_t>(button)] = status.digitalButton[index];
                }
                pads.push_back(pad);
            }
        }
        for (const PadState* madeUp : madeUpPads()) pads.push_back(*madeUp);
        heldButtons.resize(pads.size());
        for (std::size_t p = 0; p < pads.size(); ++p) {
            for (std::size_t b = 0; b < padButtonCount; ++b) {
                if (pads[p].buttons[b] && !heldButtons[p][b]) {
                    InputEvent event;
                    event.kind = InputEvent::Kind::PadButtonDown;
                    event.button = static_cast<PadButton>(b);
                    events.push_back(event);
                }
                heldButtons[p][b] = pads[p].buttons[b];
            }
        }
    }
};

PlatformWindow::PlatformWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}

PlatformWindow::~PlatformWindow() = default;

host::Expected<std::unique_ptr<PlatformWindow>> PlatformWindow::open(const PlatformOptions& options) {
    if (!glfwInit()) return host::failure("cannot start the page's window");
    auto state = std::make_unique<State>();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    // An opaque canvas without stencil: the page composites it without blending, and on a
    // processor's renderer every byte per pixel costs.
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    state->window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (!state->window) return host::failure("this browser gives no WebGL 2 context");
    glfwMakeContextCurrent(state->window);
    EM_ASM({
        if (globalThis.performance && performance.mark) performance.mark('quelmara-context');
    });
    glfwSetKeyCallback(state->window, onKey);
    glfwSetMouseButtonCallback(state->window, onMouseButton);
    glfwSetCursorPosCallback(state->window, onCursor);
    state->followPageSize();
    return std::make_unique<PlatformWindow>(std::move(state));
}

void PlatformWindow::attachGui() {
    // ImGui's back end hands each event on to the callbacks set above.
    ImGui_ImplGlfw_InitForOpenGL(state_->window, true);
    ImGui_ImplOpenGL3_Init("#version 300 es");
    state_->guiAttached = true;
}

void PlatformWindow::detachGui() {
    if (!state_->guiAttached) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    state_->guiAttached = false;
}

void PlatformWindow::beginGuiFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    Inputs& state = inputs();
    if (state.madeUpPointer) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos =
            ImVec2(static_cast<float>(state.madeUpPointer->first), static_cast<float>(state.madeUpPointer->second));
        io.MouseDown[0] = state.madeUpButton;
    }
}

void PlatformWindow::drawGui() { ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData()); }

const char* PlatformWindow::shaderPrelude() { return "#version 300 es\nprecision highp float;\n"; }

std::vector<InputEvent> PlatformWindow::takeEvents() {
    state_->followPageSize();
    glfwPollEvents();
    std::vector<InputEvent> events = std::exchange(inputs().events, {});
    state_->readPads(events);
    return events;
}

bool PlatformWindow::keyHeld(Key key) const { return inputs().held[static_cast<std::size_t>(key)]; }

const std::vector<PadState>& PlatformWindow::pads() const { return state_->pads; }

std::vector<std::string> PlatformWindow::takeOutsideLines() {
    std::vector<std::string> lines(pageLines().begin(), pageLines().end());
    pageLines().clear();
    return lines;
}

DrawableSize PlatformWindow::drawableSize() const {
    DrawableSize size;
    glfwGetFramebufferSize(state_->window, &size.width, &size.height);
    return size;
}

void PlatformWindow::present() {
    // The browser shows the canvas when the frame's function returns; the page learns of the first.
    if (state_->presented++ == 0) {
        EM_ASM({
            if (Module.quelmaraFirstFrame) Module.quelmaraFirstFrame();
        });
    }
}

double PlatformWindow::seconds() const { return emscripten_get_now() / 1000.0; }

void PlatformWindow::pushKey(Key key, bool down) {
    // Through ImGui's key callback, which hands it on to ours, as a real key would go.
    ImGui_ImplGlfw_KeyCallback(state_->window, glfwKeys[static_cast<std::size_t>(key)], 0,
                               down ? GLFW_PRESS : GLFW_RELEASE, 0);
}

void PlatformWindow::movePointer(int x, int y) {
    inputs().madeUpPointer = std::make_pair(static_cast<double>(x), static_cast<double>(y));
}

void PlatformWindow::pushClick(int x, int y, bool down) {
    movePointer(x, y);
    inputs().madeUpButton = down;
}

void PlatformWindow::persistFiles() {
    EM_ASM({
        if (Module.quelmaraPersist) Module.quelmaraPersist();
    });
}

struct PadDevice::State {
    bool attached = false;
    PadState pad;
};

PadDevice::PadDevice() : state_(std::make_unique<State>()) {}

PadDevice::~PadDevice() { detach(); }

host::Expected<> PadDevice::attach() {
    if (!state_->attached) madeUpPads().push_back(&state_->pad);
    state_->attached = true;
    return {};
}

void PadDevice::detach() {
    if (!state_->attached) return;
    auto& pads = madeUpPads();
    pads.erase(std::remove(pads.begin(), pads.end(), &state_->pad), pads.end());
    state_->attached = false;
}

bool PadDevice::attached() const { return state_->attached; }

void PadDevice::set(const PadState& pad) { state_->pad = pad; }

namespace {

void callFrame(void* argument) {
    auto* frame = static_cast<std::function<bool()>*>(argument);
    if (!(*frame)()) emscripten_cancel_main_loop();
}

}  // namespace

void runFrameLoop(std::function<bool()> frame) {
    // Kept for as long as the page: the browser calls it after this returns.
    static std::function<bool()> kept;
    kept = std::move(frame);
    emscripten_set_main_loop_arg(callFrame, &kept, 0, false);
}

bool displayAvailable() { return true; }

const bool platformWritesThrough = true;

}  // namespace sandbox

// The page's way into the console: the line runs at the start of the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void quelmara_console_line(const char* line) {
    if (line) sandbox::pageLines().emplace_back(line);
}
