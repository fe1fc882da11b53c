// The sandbox's own console commands. Bad input gets one clear line and changes nothing.
#include "number_text.h"
#include "sandbox.h"

#include "command_owner.h"
#include "console.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

namespace {

using Words = std::vector<std::string>;

// The most frames one command may ask for: a day of game time.
constexpr long long maxFramesPerCommand = 120LL * 60 * 60 * 24;

[[nodiscard]] std::optional<bool> parseSwitch(const std::string& word) {
    if (word == "0") return false;
    if (word == "1") return true;
    return std::nullopt;
}

std::string shortest(float value) { return fmt::format("{}", value); }
std::string vectorText(const Vector& v) { return shortest(v.X) + " " + shortest(v.Y) + " " + shortest(v.Z); }

}  // namespace

void Sandbox::registerCommands() {
    auto say = [this](const std::string& line) { host_.console().log(line); };
    // `plugin` and `exec` count among the host's own commands; the rest are the sandbox's.
    auto addToHost = [this](const char* name, const char* description, pluginsdk::NotifierCallback callback) {
        host_.console().registerCommand(host::hostOwner,
                                        host::Command{name, description, 0, host::hostOwner, std::move(callback)});
    };
    auto add = [this](const char* name, const char* description, pluginsdk::NotifierCallback callback) {
        commands_.addCommand(name, description, std::move(callback));
    };

    addToHost("plugin", "plugin load PATH | plugin unload NAME", [this, say](const Words& words) {
        if (words.size() == 3 && words[1] == "load") {
            // A library that cannot be loaded has been reported by the host.
            static_cast<void>(loadPlugin(words[2]));
        } else if (words.size() == 3 && words[1] == "unload") {
            if (!host_.unloadPlugin(words[2])) say(fmt::format("plugin: no plugin named {} is loaded", words[2]));
        } else {
            say("plugin: usage: plugin load PATH | plugin unload NAME");
        }
    });

    addToHost("exec", "exec FILE: runs the file's lines", [this, say](const Words& words) {
        if (words.size() != 2) return say("exec: usage: exec FILE");
        // A file that cannot be read has been reported on the console.
        static_cast<void>(runFile(words[1]));
    });

    add("sandbox_frames", "sandbox_frames N: runs N frames", [this, say](const Words& words) {
        const auto count = words.size() == 2 ? parseNumber<long long>(words[1]) : std::nullopt;
        if (!count || *count < 0 || *count > maxFramesPerCommand) {
            return say(fmt::format("sandbox_frames: usage: sandbox_frames N, N a whole number from 0 to {}",
                                   maxFramesPerCommand));
        }
        for (long long i = 0; i < *count && admitFrame(); ++i) runFrame();
    });

    struct Toggle {
        const char* name;
        void (*apply)(host::GameWorld&, bool);
    };
    for (const Toggle& toggle :
         {Toggle{"sandbox_freeplay", [](host::GameWorld&g, bool on) { g.freeplay = on; }},
          Toggle{"sandbox_server", [](host::GameWorld&g, bool on) { g.setGameStatePresent(on); }},
          Toggle{"sandbox_car", [](host::GameWorld&g, bool on) { g.setCarPresent(on); }},
          Toggle{"sandbox_ball", [](host::GameWorld&g, bool on) { g.setBallPresent(on); }}}) {
        add(toggle.name, "0 or 1", [this, say, toggle](const Words& words) {
            const auto on = words.size() == 2 ? parseSwitch(words[1]) : std::nullopt;
            if (!on) return say(fmt::format("{}: usage: {} 0|1", toggle.name, toggle.name));
            toggle.apply(host_.game(), *on);
        });
    }

    add("sandbox_rotation", "sandbox_rotation PITCH YAW ROLL: turns the car", [this, say](const Words& words) {
        std::optional<std::int32_t> parts[3];
        for (std::size_t i = 0; i < 3 && words.size() == 4; ++i) parts[i] = parseNumber<std::int32_t>(words[i + 1]);
        if (!parts[0] || !parts[1] || !parts[2]) {
            return say("sandbox_rotation: usage: sandbox_rotation PITCH YAW ROLL, whole numbers of angle units");
        }
        if (!host_.game().carId()) return say("sandbox_rotation: there is no car");
        // As the player's own turning would leave it: the car's rotation, not one given by a plugin.
        const Rotator rotation = {*parts[0], *parts[1], *parts[2]};
        host_.game().car.rotation = rotation;
        air_.orientation = fromRotator(rotation);
    });

    add("sandbox_place", "sandbox_place car|ball X Y Z: puts it there, at rest", [this, say](const Words& words) {
        std::optional<float> parts[3];
        for (std::size_t i = 0; i < 3 && words.size() == 5; ++i) {
            parts[i] = parseNumber<float>(words[i + 2]);
            if (parts[i] && !std::isfinite(*parts[i])) parts[i].reset();
        }
        const bool car = words.size() == 5 && words[1] == "car", ball = words.size() == 5 && words[1] == "ball";
        if ((!car && !ball) || !parts[0] || !parts[1] || !parts[2]) {
            return say("sandbox_place: usage: sandbox_place car|ball X Y Z, in world units");
        }
        host::GameWorld& game = host_.game();
        if (car ? !game.carId() : !game.ballId()) return say(fmt::format("sandbox_place: there is no {}", words[1]));
        const Vector at = {*parts[0], *parts[1], *parts[2]};
        if (car) {
            game.car.location = at;
            game.car.velocity = {};
        } else {
            game.ball.location = at;
            game.ball.velocity = {};
        }
    });

    add("sandbox_input", "sandbox_input PITCH YAW ROLL: holds air-control inputs", [this, say](const Words& words) {
        std::optional<double> parts[3];
        for (std::size_t i = 0; i < 3 && words.size() == 4; ++i) parts[i] = parseNumber<double>(words[i + 1]);
        for (const auto& part : parts) {
            if (!part || !(*part >= -1.0 && *part <= 1.0)) {
                return say("sandbox_input: usage: sandbox_input PITCH YAW ROLL, each from -1 to 1");
            }
        }
        held_ = AirInput{*parts[0], *parts[1], *parts[2]};
    });

    add("sandbox_autopilot", "sandbox_autopilot 0|1", [this, say](const Words& words) {
        const auto on = words.size() == 2 ? parseSwitch(words[1]) : std::nullopt;
        if (!on) return say("sandbox_autopilot: usage: sandbox_autopilot 0|1");
        autopilot_ = *on;
    });

    add("sandbox_canvas", "prints the last frame's canvas calls", [this, say](const Words& words) {
        if (words.size() != 1) return say("sandbox_canvas: takes no arguments");
        for (const host::CanvasCall& call : host_.canvas().calls()) say(host::describe(call));
    });

    add("sandbox_state", "prints the car, the ball and the drawables", [this, say](const Words& words) {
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
    });
}

}  // namespace sandbox
