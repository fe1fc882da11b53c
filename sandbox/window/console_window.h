// The host console as a window: the log, and an input line with history that runs the same
// console as headless mode.
#pragma once

#include <string>
#include <vector>

struct ImGuiInputTextCallbackData;

namespace sandbox {

class Sandbox;

class ConsoleWindow {
public:
    explicit ConsoleWindow(Sandbox& sandbox) : sandbox_(sandbox) {}

    // Draws the window into the current Dear ImGui frame.
    void draw();

private:
    static int onInputEvent(ImGuiInputTextCallbackData* data);

    Sandbox& sandbox_;
    char input_[1024] = {};
    std::vector<std::string> history_;
    int historyAt_ = -1;         // -1: a new line, not a recalled one
    std::size_t linesSeen_ = 0;  // lines pushed to the log when last drawn
};

}  // namespace sandbox
