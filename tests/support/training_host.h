// A simulated host with the real plugin library loaded, and the few moves a test makes on it.
#pragma once

#include "host.h"
#include "plugin_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <string>
#include <vector>

namespace testing_support {

inline constexpr char pluginPath[] = QUELMARA_PLUGIN_PATH;

// A car rotation that matches pack row 0's target (5072, -16384, 0). The target itself does not:
// its underside dotted with itself rounds to 1.00000012, whose arc cosine is no number.
inline constexpr Rotator matchesRow0 = {5072, -16384, -1};

class TrainingHost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.loadPlugin(pluginPath)); }

    // Unloads the plugin and loads it again: a fresh plugin with its start values.
    void reload() {
        ASSERT_TRUE(host.unloadPlugin("Quelmara"));
        ASSERT_TRUE(host.loadPlugin(pluginPath));
    }
    // Runs console lines, as typed.
    void run(const std::string& line) { host.executeCommand(line); }
    std::string value(const std::string& name) {
        const host::Variable* v = host.console().variable(name);
        return v ? v->value : "<missing>";
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) host.runFrame();
    }
    // Enables the plugin and starts the training, in freeplay.
    void start() { run("QLM_enabled 1; quelmara"); }
    // Turns the car as the player's own turning would leave it.
    void turnCar(Rotator rotation) { host.game().car.rotation = rotation; }
    // The texts of the last frame, in drawing order.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const host::DrawnText& t : host.canvas().texts()) out.push_back(t.text);
        return out;
    }
    bool drew(const std::string& text) {
        for (const std::string& t : texts()) {
            if (t == text) return true;
        }
        return false;
    }
    // The world points the last frame projected, in order: H, T, R1, R2, W, S1, S2.
    std::vector<Vector> projectedPoints() {
        std::vector<Vector> points;
        for (const host::CanvasCall& call : host.canvas().calls()) {
            if (call.kind == host::CanvasCall::Kind::Project) points.push_back(call.world);
        }
        return points;
    }
    // The target's nose and wheel directions, read off the arrow of the last frame.
    Vector arrowNose() {
        const std::vector<Vector> p = projectedPoints();
        EXPECT_EQ(p.size(), 7u);
        if (p.size() != 7) return {};
        return {(p[1].X - p[0].X) / 80.0f, (p[1].Y - p[0].Y) / 80.0f, (p[1].Z - p[0].Z) / 80.0f};
    }
    Vector arrowWheels() {
        const std::vector<Vector> p = projectedPoints();
        if (p.size() != 7) return {};
        return {(p[4].X - p[1].X) / 30.0f, (p[4].Y - p[1].Y) / 30.0f, (p[4].Z - p[1].Z) / 30.0f};
    }
    // A car rotation that matches the arrow of the last frame, worked out as a player reads it:
    // the nose along the dart, the wheels toward the wedge.
    Rotator rotationFromArrow() {
        const Vector nose = arrowNose();
        const Vector wheels = arrowWheels();
        const double pitch = std::asin(std::clamp<double>(nose.Z, -1.0, 1.0));
        const double yaw = std::atan2(nose.Y, nose.X);
        const double roofY = -wheels.Y, roofX = -wheels.X, roofZ = -wheels.Z;
        const double rightDot = roofX * -std::sin(yaw) + roofY * std::cos(yaw);
        const double upDot = roofX * -std::sin(pitch) * std::cos(yaw) + roofY * -std::sin(pitch) * std::sin(yaw) +
                             roofZ * std::cos(pitch);
        const double roll = std::atan2(rightDot, upDot);
        const double units = 32768.0 / 3.141592653589793;
        return Rotator{static_cast<std::int32_t>(std::lround(pitch * units)),
                       static_cast<std::int32_t>(std::lround(yaw * units)),
                       static_cast<std::int32_t>(std::lround(roll * units))};
    }
    // Turns the car to the arrow of the last frame and runs frames until the round ends. A player
    // is never exact: the car is set a fraction of a degree off, since an exact match can fail (a
    // dot product that rounds past 1). Each try reads the arrow anew, in case the round ended on
    // its own (a start rotation that happened to match).
    [[nodiscard]] bool finishRoundByArrow() {
        for (const Rotator offBy : {Rotator{40, 40, 40}, Rotator{-40, 40, -40}, Rotator{40, -40, 40}}) {
            const Rotator aim = rotationFromArrow();
            const Rotator tried = {aim.Pitch + offBy.Pitch, aim.Yaw + offBy.Yaw, aim.Roll + offBy.Roll};
            turnCar(tried);
            frames(2);  // one of them turns the phase flag true
            const Rotator now = host.game().car.rotation;
            if (now.Pitch != tried.Pitch || now.Yaw != tried.Yaw || now.Roll != tried.Roll) return true;
        }
        return false;
    }
    // Whether the last frame's table marks row `oneBased` as the round being played.
    bool marksRow(int oneBased) {
        const std::string prefix = "--Orientation " + std::to_string(oneBased) + ":";
        for (const std::string& t : texts()) {
            if (t.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    // Plays frames with the car away from the target until the round is `ticks` old, then
    // matches row 0's target on the last one.
    void finishRow0After(int ticks) {
        turnCar({0, 0, 0});
        frames(ticks - 1);
        turnCar(matchesRow0);
        frames(1);
    }
    // How many times a line was run through the console since the load.
    int timesRun(const std::string& line) {
        int count = 0;
        for (const host::ExecutedLine& executed : host.executedLines()) count += executed.line == line ? 1 : 0;
        return count;
    }
    // The console lines written since the load began.
    const host::BoundedHistory<std::string>& logLines() { return host.console().lines(); }

    host::Host host;
};

}  // namespace testing_support
