// The sandbox's own console commands, one function each. Bad input gets one clear line and
// changes nothing.
#include "number_text.h"
#include "sandbox.h"

#include "command_owner.h"
#include "console.h"
#include "game_values.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace sandbox {

namespace {

using Words = std::vector<std::string>;

// The most frames one command may ask for: a day of game time.
constexpr long long maxFramesPerCommand = host::framesPerDay;

// The switches that put a part of the game there or take it away, 0 or 1 each.
struct Toggle {
    const char* name;
    void (*apply)(host::GameWorld&, bool);
};
constexpr std::array toggles = {
    Toggle{"sandbox_freeplay", [](host::GameWorld& g, bool on) { g.freeplay = on; }},
    Toggle{"sandbox_server", [](host::GameWorld& g, bool on) { g.setGameStatePresent(on); }},
    Toggle{"sandbox_car", [](host::GameWorld& g, bool on) { g.setCarPresent(on); }},
    Toggle{"sandbox_ball", [](host::GameWorld& g, bool on) { g.setBallPresent(on); }},
};

[[nodiscard]] std::optional<bool> parseSwitch(const std::string& word) {
    if (word == "0") return false;
    if (word == "1") return true;
    return std::nullopt;
}

// The three numbers that end a command of `first` words and three more: nothing when the line
// has another count of words, or when any of the three does not read whole as a finite Number.
template <typename Number>
[[nodiscard]] std::optional<std::array<Number, 3>> parseThree(const Words& words, std::size_t first) {
    if (words.size() != first + 3) return std::nullopt;
    std::array<Number, 3> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::optional<Number> number = parseNumber<Number>(words[first + i]);
        if (!number) return std::nullopt;
        if constexpr (std::is_floating_point_v<Number>) {
            if (!std::isfinite(*number)) return std::nullopt;
        }
        numbers[i] = *number;
    }
    return numbers;
}

std::string shortest(float value) { return fmt::format("{}", value); }
std::string vectorText(const Vector& v) { return shortest(v.X) + " " + shortest(v.Y) + " " + shortest(v.Z); }

}  // namespace

void Sandbox::registerCommands() {
    auto run = [this](void (Sandbox::*command)(const Words&)) {
        return [this, command](const Words& words) { (this->*command)(words); };
    };
    // `plugin` and `exec` count among the host's own commands; the rest are the sandbox's.
    auto addToHost = [this](const char* name, const char* description, pluginsdk::NotifierCallback callback) {
        host_.console().registerCommand(host::hostOwner,
                                        host::Command{name, description, 0, host::hostOwner, std::move(callback)});
    };
    auto add = [this](const char* name, const char* description, pluginsdk::NotifierCallback callback) {
        commands_.addCommand(name, description, std::move(callback));
    };

    addToHost("plugin", "plugin load PATH | plugin unload NAME", run(&Sandbox::pluginCommand));
    addToHost("exec", "exec FILE: runs the file's lines", run(&Sandbox::execCommand));
    add("sandbox_frames", "sandbox_frames N: runs N frames", run(&Sandbox::framesCommand));
    for (const Toggle& toggle : toggles) {
        add(toggle.name, "0 or 1",
            [this, toggle](const Words& words) { switchCommand(toggle.name, toggle.apply, words); });
    }
    add("sandbox_rotation", "sandbox_rotation PITCH YAW ROLL: turns the car", run(&Sandbox::rotationCommand));
    add("sandbox_place", "sandbox_place car|ball X Y Z: puts it there, at rest", run(&Sandbox::placeCommand));
    add("sandbox_input", "sandbox_input PITCH YAW ROLL: holds air-control inputs", run(&Sandbox::inputCommand));
    add("sandbox_autopilot", "sandbox_autopilot 0|1", run(&Sandbox::autopilotCommand));
    add("sandbox_canvas", "prints the last frame's canvas calls", run(&Sandbox::canvasCommand));
    add("sandbox_state", "prints the car, the ball, the drawables and the last tick's input",
        run(&Sandbox::stateCommand));
}

void Sandbox::say(const std::string& line) { host_.console().log(line); }

void Sandbox::pluginCommand(const Words& words) {
    if (words.size() == 3 && words[1] == "load") {
        // A library that cannot be loaded has been reported by the host.
        static_cast<void>(loadPlugin(words[2]));
    } else if (words.size() == 3 && words[1] == "unload") {
        if (!host_.unloadPlugin(words[2])) say(fmt::format("plugin: no plugin named {} is loaded", words[2]));
    } else {
        say("plugin: usage: plugin load PATH | plugin unload NAME");
    }
}

void Sandbox::execCommand(const Words& words) {
    if (words.size() != 2) return say("exec: usage: exec FILE");
    // A file that cannot be read has been reported on the console.
    static_cast<void>(runFile(words[1]));
}

void Sandbox::framesCommand(const Words& words) {
    const auto count = words.size() == 2 ? parseNumber<long long>(words[1]) : std::nullopt;
    if (!count || *count < 0 || *count > maxFramesPerCommand) {
        return say(
            fmt::format("sandbox_frames: usage: sandbox_frames N, N a whole number from 0 to {}", maxFramesPerCommand));
    }
    for (long long i = 0; i < *count && admitFrame(); ++i) runFrame();
}

void Sandbox::switchCommand(const char* name, void (*apply)(host::GameWorld&, bool), const Words& words) {
    const auto on = words.size() == 2 ? parseSwitch(words[1]) : std::nullopt;
    if (!on) return say(fmt::format("{}: usage: {} 0|1", name, name));
    apply(host_.game(), *on);
}

void Sandbox::rotationCommand(const Words& words) {
    const auto parts = parseThree<std::int32_t>(words, 1);
    if (!parts) return say("sandbox_rotation: usage: sandbox_rotation PITCH YAW ROLL, whole numbers of angle units");
    if (!turnCarTo(Rotator{(*parts)[0], (*parts)[1], (*parts)[2]})) say("sandbox_rotation: there is no car");
}

bool Sandbox::turnCarTo(const Rotator& rotation) {
    if (!host_.game().carId()) return false;
    // The car's rotation, not one given by a plugin.
    host_.game().car.rotation = rotation;
    air_.orientation = fromRotator(rotation);
    return true;
}

void Sandbox::placeCommand(const Words& words) {
    const auto parts = parseThree<float>(words, 2);
    const bool car = words.size() == 5 && words[1] == "car", ball = words.size() == 5 && words[1] == "ball";
    if ((!car && !ball) || !parts) return say("sandbox_place: usage: sandbox_place car|ball X Y Z, in world units");
    host::GameWorld& game = host_.game();
    if (car ? !game.carId() : !game.ballId()) return say(fmt::format("sandbox_place: there is no {}", words[1]));
    const Vector at = {(*parts)[0], (*parts)[1], (*parts)[2]};
    if (car) {
        game.car.location = at;
        game.car.velocity = {};
    } else {
        game.ball.location = at;
        game.ball.velocity = {};
    }
}

void Sandbox::inputCommand(const Words& words) {
    const auto parts = parseThree<double>(words, 1);
    for (std::size_t i = 0; i < 3; ++i) {
        if (!parts || !((*parts)[i] >= -1.0 && (*parts)[i] <= 1.0)) {
            return say("sandbox_input: usage: sandbox_input PITCH YAW ROLL, each from -1 to 1");
        }
    }
    held_ = AirInput{(*parts)[0], (*parts)[1], (*parts)[2]};
}

void Sandbox::autopilotCommand(const Words& words) {
    const auto on = words.size() == 2 ? parseSwitch(words[1]) : std::nullopt;
    if (!on) return say("sandbox_autopilot: usage: sandbox_autopilot 0|1");
    autopilot_ = *on;
}

void Sandbox::canvasCommand(const Words& words) {
    if (words.size() != 1) return say("sandbox_canvas: takes no arguments");
    for (const host::CanvasCall& call : host_.canvas().calls()) say(host::describe(call));
}

void Sandbox::stateCommand(const Words& words) {
    if (words.size() != 1) return say("sandbox_state: takes no arguments");
    const host::GameWorld& game = host_.game();
    if (game.carId()) {
        const host::CarState& car = game.car;
        say("car.location " + vectorText(car.location));
        say("car.velocity " + vectorText(car.velocity));
        say("car.angular_velocity " + vectorText(car.angularVelocity));
        say(fmt::format("car.rotation {} {} {}", car.rotation.Pitch, car.rotation.Yaw, car.rotation.Roll));
        say(fmt::format("car.double_jumped {}", car.doubleJumped));
    } else {
        say("car none");
    }
    if (game.ballId()) {
        say("ball.location " + vectorText(game.ball.location));
        say("ball.velocity " + vectorText(game.ball.velocity));
    } else {
        say("ball none");
    }
    say(fmt::format("drawables {}", host_.drawableCount()));
    // What the status line reads out: the input that turned the car on the last tick.
    say(fmt::format("input {:.4f} {:.4f} {:.4f}", applied_.pitch, applied_.yaw, applied_.roll));
}

}  // namespace sandbox
