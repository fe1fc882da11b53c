#include "script.h"

#include "number_text.h"
#include "sandbox.h"

#include "console.h"
#include "line_reader.h"

namespace sandbox {

Script::Script(Sandbox& sandbox, SDL_Window* window) : sandbox_(sandbox), window_(window), commands_(sandbox.host()) {
    commands_.addCommand("sandbox_click", "sandbox_click X Y: clicks the window there",
                         [this](const std::vector<std::string>& words) { click(words); });
    commands_.addCommand("sandbox_key", "sandbox_key NAME: presses the key of that SDL name for one frame",
                         [this](const std::vector<std::string>& words) { key(words); });
}

std::optional<std::string> Script::load(const std::filesystem::path& path) {
    auto opened = host::openRegularFile(path);
    if (const auto* failed = std::get_if<host::OpenFailure>(&opened)) return failed->reason;
    host::LineReader reader(std::get<host::OpenedFile>(opened).get(), host::Console::maxLineBytes,
                            host::maxReadFileBytes);
    while (const auto line = reader.next()) {
        if (line->tooLong) {
            sandbox_.host().console().refuseLongLine(line->bytes);
        } else {
            lines_.push_back(line->text);
        }
    }
    return std::nullopt;
}

void Script::step() {
    if (!inputSteps_.empty()) {
        inputSteps_.front()();
        inputSteps_.pop_front();
        return;
    }
    if (wait_ > 0) {
        --wait_;
        return;
    }
    while (!lines_.empty() && wait_ == 0 && inputSteps_.empty()) {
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
    inputSteps_.insert(inputSteps_.end(), {move, move, [button] { button(SDL_MOUSEBUTTONDOWN); },
                                           [button] { button(SDL_MOUSEBUTTONUP); }, [] {}});
}

void Script::key(const std::vector<std::string>& words) {
    const SDL_Scancode scancode = words.size() == 2 ? SDL_GetScancodeFromName(words[1].c_str()) : SDL_SCANCODE_UNKNOWN;
    if (scancode == SDL_SCANCODE_UNKNOWN) {
        sandbox_.host().console().log("sandbox_key: usage: sandbox_key NAME, a key by its SDL name");
        return;
    }
    // Down for one frame, up on the next.
    auto press = [this, scancode](Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(window_);
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        SDL_PushEvent(&event);
    };
    inputSteps_.insert(inputSteps_.end(), {[press] { press(SDL_KEYDOWN); }, [press] { press(SDL_KEYUP); }, [] {}});
}

}  // namespace sandbox
