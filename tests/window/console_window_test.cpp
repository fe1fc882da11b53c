// The console window, drawn in a Dear ImGui context of its own without a display.
#include "console_window.h"

#include "drawn_text.h"
#include "gui_context.h"
#include "sandbox.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

namespace {

std::string drawnText(sandbox::ConsoleWindow& window) {
    return testing_support::drawnText([&window] { window.draw(); });
}

TEST(ConsoleWindow, TheNewestLineIsShownEvenOnceTheLogIsFull) {
    sandbox::Sandbox box("");
    host::GuiContext gui(ImVec2(1280.0f, 720.0f));
    gui.makeCurrent();
    sandbox::ConsoleWindow window(box);
    host::Console& console = box.host().console();
    for (std::size_t line = 0; line < host::Console::maxLogLines + 10; ++line)
        console.log(fmt::format("filler {}", line));
    for (int frame = 0; frame < 3; ++frame) static_cast<void>(drawnText(window));
    for (const char* newest : {"the newest line", "and one after it"}) {
        console.log(newest);
        std::string text;
        for (int frame = 0; frame < 3; ++frame) text = drawnText(window);
        EXPECT_NE(text.find(newest), std::string::npos) << "the log did not scroll to \"" << newest << "\"";
    }
}

}  // namespace
