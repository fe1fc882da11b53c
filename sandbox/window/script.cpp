#include "script.h"

#include "number_text.h"
#include "sandbox.h"

#include "console.h"

#include <fstream>

namespace sandbox {

Script::Script(Sandbox& sandbox, SDL_Window* window) : sandbox_(sandbox), window_(window), commands_(sandbox.host()) {
    commands_.addCommand("sandbox_click", "sandbox_click X Y: clicks the window there",
                         [this](const std::vector<std::string>& words) { click(words); });
}

bool Script::load(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) lines_.push_back(line);
    return true;
}

void Script::step() {
    if (!clickSteps_.empty()) {
        clickSteps_.front()();
        clickSteps_.pop_front();
        return;
    }
    if (wait_ > 0) {
        --wait_;
        return;
    }
    while (!lines_.empty() && wait_ == 0 && clickSteps_.empty()) {
        const std::string line = lines_.front();
        lines_.pop_front();
        const auto commands = host::splitCommandLine(std::string_view(line).substr(0, line.find('#')));
        const bool isWait = commands.size() == 1 && commands[0].size() == 2 && commands[0][0] == "sandbox_wait";
        if (!isWait) {
            sandbox_.runLine(line);
        } else if (const auto frames = parseNumber<int>(commands[0][1]); frames && *frames >= 0) {
            wait_ = *frames;
        } else {
            sandbox_.host().console().log("sandbox_wait: usage: sandbox_wait N, N a whole number of frames");
        }
    }
}

void Script::click(const std::vector<std::string>& words) {
    const auto x = words.size() == 3 ? parseNumber<int>(words[1]) : std::nullopt;
    const auto y = words.size() == 3 ? parseNumber<int>(words[2]) : std::nullopt;
    if (!x || !y) {
        sandbox_.host().console().log("sandbox_click: usage: sandbox_click X Y");
        return;
    }
    // The pointer really moves (the GUI reads where it is), then the button goes down for one
    // frame and comes up on the next.
    auto button = [this, x = *x, y = *y](Uint32 type) {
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
    auto move = [this, x = *x, y = *y] { SDL_WarpMouseInWindow(window_, x, y); };
    clickSteps_.insert(clickSteps_.end(), {move, move, [button] { button(SDL_MOUSEBUTTONDOWN); },
                                           [button] { button(SDL_MOUSEBUTTONUP); }, [] {}});
}

}  // namespace sandbox
