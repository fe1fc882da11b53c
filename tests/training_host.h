// A simulated host with the real plugin library loaded, and the few moves a test makes on it.
#pragma once

#include "host/host.h"
#include "host/plugin_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

inline constexpr char pluginPath[] = QUELMARA_PLUGIN_PATH;

// A car rotation that matches pack row 0's target (5072, -16384, 0). The target itself does not:
// its underside dotted with itself rounds to 1.00000012, whose arc cosine is no number.
inline constexpr Rotator matchesRow0 = {5072, -16384, -1};

class TrainingHost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(host.loadPlugin(pluginPath).has_value()); }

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
    // How many times a line was run through the console since the load.
    int timesRun(const std::string& line) {
        int count = 0;
        for (const host::ExecutedLine& executed : host.executedLines()) count += executed.line == line ? 1 : 0;
        return count;
    }
    // The console lines written since the load began.
    const std::vector<std::string>& logLines() { return host.console().lines(); }

    host::Host host;
};

}  // namespace testing_support
