// The window's main loop: events, the simulation's fixed steps, then one drawn frame. The
// platform (platform_window.h) owns the window, its input and the loop itself.
#include "window_app.h"

#include "camera_rig.h"
#include "canvas_view.h"
#include "console_window.h"
#include "controls.h"
#include "frame_timer.h"
#include "help_overlay.h"
#include "leaderboard_window.h"
#include "path_text.h"
#include "platform_window.h"
#include "playback_command.h"
#include "progress_window.h"
#include "sandbox.h"
#include "sandbox_settings_page.h"
#include "scene_renderer.h"
#include "screen_capture.h"
#include "script.h"
#include "status_line.h"
#include "virtual_pad.h"
#include "window_ghost.h"
#include "window_splits.h"
#include "window_variables.h"

#include "command_owner.h"
#include "gui_context.h"
#include "settings_window.h"

#include <imgui.h>

#include <cstdio>
#include <memory>
#include <string>

namespace sandbox {

namespace {

constexpr double frameSeconds = physicsSecondsPerTick;
// At most this many simulation frames to catch up per drawn frame, so a stall does not snowball.
constexpr int maxCatchUpFrames = 8;
// Where the user's files must be written as they change, how often they are: once a second of
// drawn frames at 60 a second.
constexpr int writeThroughEveryFrames = 60;
// A car whose centre stands this close to the ball's, across the floor, is hidden in it. World units.
constexpr float carInsideBallUnits = 150.0f;

CameraMode cameraMode(const host::Console& console) {
    const host::Variable* variable = console.variable(cameraVariable);
    if (variable && variable->value == orbitCameraName) return CameraMode::Orbit;
    if (variable && variable->value == ballCameraName) return CameraMode::Ball;
    return CameraMode::Car;
}

const char* cameraName(CameraMode mode) {
    switch (mode) {
        case CameraMode::Ball:
            return ballCameraName;
        case CameraMode::Orbit:
            return orbitCameraName;
        default:
            return carCameraName;
    }
}

// Everything the open window holds, and one turn of its loop.
class WindowApp {
public:
    WindowApp(Sandbox& sandbox, WindowOptions options, std::unique_ptr<PlatformWindow> platform)
        : sandbox_(sandbox),
          options_(std::move(options)),
          platform_(std::move(platform)),
          gui_(ImVec2(static_cast<float>(options_.width), static_cast<float>(options_.height))),
          controls_(sandbox.host().console()),
          settings_(sandbox.host()),
          console_(sandbox),
          script_(sandbox, platform_.get()),
          virtualPad_(sandbox),
          capture_(sandbox),
          ghost_(sandbox, options_.history ? options_.history->path() : std::filesystem::path()),
          splits_(sandbox, options_.history ? options_.history->path() : std::filesystem::path()),
          commands_(sandbox.host()) {
        gui_.makeCurrent();
        platform_->attachGui();
        if (options_.history) progress_.emplace(sandbox, options_.history->path(), options_.playback);
        if (options_.board) leaderboard_.emplace(sandbox, *options_.board);
        settings_.addPage(sandboxSettingsTitle, [this] { drawSandboxSettings(sandbox_.host().console()); });
        commands_.addCommand("sandbox_frame_times",
                             "sandbox_frame_times [reset]: prints how long the window's frames took, or starts over",
                             [this](const std::vector<std::string>& words) { frameTimes(words); });
    }
    ~WindowApp() {
        scene_.reset();
        platform_->detachGui();
    }
    WindowApp(const WindowApp&) = delete;
    WindowApp& operator=(const WindowApp&) = delete;

    // Before the first frame: the scene, the script, the autopilot, the first picture. The exit
    // status when the window cannot run.
    [[nodiscard]] std::optional<int> start() {
        scene_.emplace(PlatformWindow::shaderPrelude());
        placeCarForFirstView();
        aimCamera(0.0f);
        if (!scene_->shaders()) std::fprintf(stderr, "freeplay: %s\n", scene_->shaders().error().message.c_str());
        if (const host::Expected<> loaded =
                options_.script.empty() ? host::Expected<>() : script_.load(options_.script);
            !loaded) {
            std::fprintf(stderr, "freeplay: cannot read the script %s: %s\n", utf8Text(options_.script).c_str(),
                         loaded.error().message.c_str());
            return 1;
        }
        if (options_.autopilot) startTraining(true);
        // The window's first picture, drawn as it opens and before any frame is timed or simulated:
        // the shaders' first use, the font atlas, the first draw of each mesh and the first swap
        // cost some 100 ms on a software renderer, which no frame of the loop should carry.
        if (!drawFrame(false)) status_ = 1;
        last_ = platform_->seconds();
        return std::nullopt;
    }

    // One drawn frame and the simulation's frames owed to it; false once the window is done.
    bool frame() {
        const double frameStart = platform_->seconds();
        sandbox_.takeResults(false);
        for (const std::string& line : platform_->takeOutsideLines()) sandbox_.runLine(line);
        script_.step();
        takeEvents();
        steer();
        // The camera moves on by the game time the last drawn frame simulated, before the
        // plugin draws: its Project and the scene see the car through the same camera.
        aimCamera(static_cast<float>(simulatedLast_ * frameSeconds));
        simulatedLast_ = 0;
        if (options_.frames) {
            sandbox_.runFrame();
            simulatedLast_ = 1;
        } else {
            owed_ += platform_->seconds() - last_;
            for (int step = 0; owed_ >= frameSeconds && step < maxCatchUpFrames; ++step) {
                sandbox_.runFrame();
                owed_ -= frameSeconds;
                ++simulatedLast_;
            }
            if (owed_ > frameSeconds * maxCatchUpFrames) owed_ = 0.0;
        }
        last_ = platform_->seconds();
        ghost_.update();
        splits_.update();
        const bool lastFrame = options_.frames && drawn_ + 1 >= *options_.frames;
        if (!drawFrame(lastFrame)) status_ = 1;
        if (lastFrame) running_ = false;
        ++drawn_;
        if (platformWritesThrough && drawn_ % writeThroughEveryFrames == 0) writeThrough();
        timer_.add((platform_->seconds() - frameStart) * 1000.0);
        if (!running_ && options_.timing) std::printf("%s\n", timer_.summary().c_str());
        return running_;
    }

    int status() const { return status_; }

private:
    void startTraining(bool withAutopilot) {
        sandbox_.startTraining();
        if (withAutopilot) sandbox_.setAutopilot(true);
    }

    // A car the game left inside the ball is moved out where the first view shows it.
    void placeCarForFirstView() {
        host::GameWorld& game = sandbox_.host().game();
        if (!game.carId() || !game.ballId()) return;
        const Vector apart = game.car.location - game.ball.location;
        if (apart.X * apart.X + apart.Y * apart.Y < carInsideBallUnits * carInsideBallUnits)
            game.car.location = firstViewCarSpot;
    }

    // The car and ball cameras moved on by `seconds` of game time, and the host's camera (the
    // canvas's, which the scene draws with too) set to the view of the chosen camera.
    void aimCamera(float seconds) {
        const host::Console& console = sandbox_.host().console();
        const host::GameWorld& game = sandbox_.host().game();
        CameraSubject subject;
        if (game.carId()) {
            subject.car = game.car.location;
            subject.carRotation = game.car.rotation;
        }
        if (game.ballId()) subject.ball = game.ball.location;
        const CameraMode mode = cameraMode(console);
        const CameraSettings settings = cameraSettings(console);
        rig_.step(mode, settings, subject, seconds);
        const DrawableSize size = platform_->drawableSize();
        sandbox_.host().canvas().camera = rig_.camera(mode, settings, size.width, size.height, subject);
    }

    void frameTimes(const std::vector<std::string>& words) {
        host::Console& console = sandbox_.host().console();
        if (words.size() == 2 && words[1] == "reset") {
            timer_ = FrameTimer{};
        } else if (words.size() == 1) {
            console.log(timer_.summary());
        } else {
            console.log("sandbox_frame_times: usage: sandbox_frame_times [reset]");
        }
    }

    // The settings written if they changed, and the user's files made to last.
    void writeThrough() {
        if (!sandbox_.host().saveConfigIfChanged()) status_ = 1;
        platform_->persistFiles();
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
                                        cameraMode(console) == CameraMode::Orbit ? carCameraName : orbitCameraName);
            case Action::ToggleBallCamera:
                return console.setValue(console.find(cameraVariable),
                                        cameraMode(console) == CameraMode::Ball ? carCameraName : ballCameraName);
            case Action::ResetCamera:
                return rig_.resetOrbit();
            case Action::CycleGhost:
                return ghost_.cycle();
            default:
                return;
        }
    }

    void takeEvents() {
        controls_.refreshBindings();
        for (const InputEvent& event : platform_->takeEvents()) {
            const bool keyboard = !ImGui::GetIO().WantCaptureKeyboard;
            if (const std::optional<Action> action = controls_.handle(event, keyboard)) act(*action);
            const bool keyDown = keyboard && event.kind == InputEvent::Kind::KeyDown && !event.repeat;
            if (event.kind == InputEvent::Kind::Quit) running_ = false;
            if (keyDown && event.key == Key::F2) toggleSwitch(sandbox_.host().console(), toolWindowsVariable);
            if (keyDown && event.key == Key::H) toggleSwitch(sandbox_.host().console(), helpVariable);
            // Esc ends a playback early; nothing when none runs.
            if (keyDown && event.key == Key::Escape && options_.playback) {
                static_cast<void>(options_.playback->stop());
            }
            // A right-button drag over the view turns the orbit camera (and picks it).
            if (event.kind == InputEvent::Kind::ViewDrag && !ImGui::GetIO().WantCaptureMouse) {
                host::Console& console = sandbox_.host().console();
                if (cameraMode(console) != CameraMode::Orbit)
                    console.setValue(console.find(cameraVariable), orbitCameraName);
                rig_.orbitBy(event.dx, event.dy);
            }
        }
    }

    // Keys and pads take over from the autopilot and from inputs held through the console;
    // letting go of them leaves the car without input.
    void steer() {
        const bool keyboard = !ImGui::GetIO().WantCaptureKeyboard;
        const bool steering = controls_.active(*platform_, keyboard);
        if (steering) {
            sandbox_.setAutopilot(false);
            sandbox_.setInput(controls_.read(*platform_, keyboard));
            sandbox_.setSteerer(controls_.active(*platform_, false) ? Steerer::Pad : Steerer::Keyboard);
        } else if (steeredLastFrame_) {
            sandbox_.setInput(AirInput{});
            sandbox_.setSteerer(Steerer::Script);
        }
        steeredLastFrame_ = steering;
    }

    bool drawFrame(bool lastFrame) {
        const DrawableSize size = platform_->drawableSize();
        host::Console& console = sandbox_.host().console();
        const CameraMode mode = cameraMode(console);
        const host::Camera& camera = sandbox_.host().canvas().camera;
        const host::GameWorld& game = sandbox_.host().game();

        platform_->beginGuiFrame();
        ImGui::NewFrame();
        // The ghost's label under the plugin's drawing: it never covers the arrow or the texts.
        std::optional<host::CarState> ghostCar;
        if (const std::optional<WindowGhost::Pose> pose = ghost_.pose(); pose && game.carId()) {
            ghostCar = game.car;
            ghostCar->rotation = pose->rotation;
            drawGhostLabel(ImGui::GetBackgroundDrawList(), *pose, camera, game.car.location);
        }
        if (splits_.text() && game.carId())
            drawSplitLabel(ImGui::GetBackgroundDrawList(), *splits_.text(), camera, game.car.location);
        drawCanvas(ImGui::GetBackgroundDrawList(), sandbox_.host().canvas().calls());
        if (switchedOn(console, toolWindowsVariable)) {
            settings_.draw(gui_.context());
            console_.draw();
            if (progress_) progress_->draw();
            if (leaderboard_) leaderboard_->draw();
        }
        drawHelp(console);
        // The plugin draws nothing until its training runs.
        if (sandbox_.host().canvas().calls().empty()) drawStartPrompt(console);
        const std::string source = steeredLastFrame_ ? "keys or pad" : sandbox_.autopilot() ? "autopilot" : "console";
        const std::optional<ParInfo> par = sandbox_.currentPar();
        drawStatusLine(statusText(ImGui::GetIO().Framerate, sandbox_.appliedInput(), source,
                                  static_cast<int>(platform_->pads().size()), cameraName(mode),
                                  par ? parText(*par) : std::string()));
        ImGui::Render();

        scene_->draw(camera, game, ghostCar);
        platform_->drawGui();

        bool ok = capture_.takeRequested(size.width, size.height);
        const host::Expected<> written = lastFrame && !options_.screenshot.empty()
                                             ? writeBackBufferPng(options_.screenshot, size.width, size.height)
                                             : host::Expected<>();
        if (!written) {
            std::fprintf(stderr, "freeplay: cannot write %s: %s\n", utf8Text(options_.screenshot).c_str(),
                         written.error().message.c_str());
            ok = false;
        }
        platform_->present();
        return ok;
    }

    Sandbox& sandbox_;
    const WindowOptions options_;
    std::unique_ptr<PlatformWindow> platform_;
    host::GuiContext gui_;
    Controls controls_;
    host::SettingsWindow settings_;
    ConsoleWindow console_;
    Script script_;
    VirtualPad virtualPad_;
    ScreenCapture capture_;
    WindowGhost ghost_;
    WindowSplits splits_;
    CameraRig rig_;
    std::optional<SceneRenderer> scene_;
    std::optional<ProgressWindow> progress_;
    std::optional<LeaderboardWindow> leaderboard_;
    FrameTimer timer_;
    host::CommandOwner commands_;
    bool running_ = true;
    bool steeredLastFrame_ = false;
    double owed_ = 0.0;
    int simulatedLast_ = 0;  // simulation frames the last drawn frame ran
    double last_ = 0.0;
    int drawn_ = 0;
    int status_ = 0;
};

}  // namespace

int runWindow(Sandbox& sandbox, const WindowOptions& options) {
    PlatformOptions platformOptions;
    platformOptions.width = options.width;
    platformOptions.height = options.height;
    const host::Variable* multisampling = sandbox.host().console().variable(multisampleVariable);
    platformOptions.multisampling = multisampling ? multisampling->value : multisampleAuto;
    platformOptions.vsync = !options.frames;
    host::Expected<std::unique_ptr<PlatformWindow>> opened = PlatformWindow::open(platformOptions);
    if (!opened) {
        std::fprintf(stderr, "freeplay: %s\n", opened.error().message.c_str());
        return 1;
    }
    auto app = std::make_shared<WindowApp>(sandbox, options, std::move(*opened));
    if (const std::optional<int> failed = app->start()) return *failed;
    // The desktop returns once the window is done; the browser at once, with the loop running on.
    runFrameLoop([app] { return app->frame(); });
    return app->status();
}

}  // namespace sandbox
