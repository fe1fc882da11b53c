#include "script.h"

#include "number_text.h"
#include "sandbox.h"

#include "console.h"
#include "keys.h"
#include "line_reader.h"
#include "platform_window.h"

#include <fmt/format.h>
#include <imgui.h>

namespace sandbox {

namespace {

// The most frames a script holds a key down for: a minute at 60 frames a second.
constexpr int longestKeyHold = 3600;
// `sandbox_wait ready`: waits, in the frame, for the work console commands left running.
constexpr char readyWord[] = "ready";

}  // namespace

Script::Script(Sandbox& sandbox, PlatformWindow* window)
    : sandbox_(sandbox), window_(window), commands_(sandbox.host()) {
    commands_.addCommand("sandbox_click", "sandbox_click X Y: clicks the window there",
                         [this](const std::vector<std::string>& words) { click(words); });
    commands_.addCommand("sandbox_key",
                         "sandbox_key NAME [FRAMES]: presses the key of that SDL name and holds it down for FRAMES "
                         "frames (1 unless given)",
                         [this](const std::vector<std::string>& words) { key(words); });
    commands_.addCommand("sandbox_clipboard", "sandbox_clipboard: prints the clipboard's text, as the window reads it",
                         [this](const std::vector<std::string>&) {
                             const char* text = ImGui::GetCurrentContext() ? ImGui::GetClipboardText() : nullptr;
                             sandbox_.host().console().log(fmt::format("Clipboard: {}", text ? text : ""));
                         });
}

host::Expected<> Script::load(const std::filesystem::path& path) {
    auto opened = host::openRegularFile(path);
    if (!opened) return host::failure(opened.error().message);
    host::LineReader reader(opened->get(), host::Console::maxLineBytes, host::maxReadFileBytes);
    while (const auto line = reader.next()) {
        if (line->tooLong) {
            sandbox_.host().console().refuseLongLine(line->bytes);
        } else {
            lines_.push_back(line->text);
        }
    }
    return {};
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
        } else if (commands[0][1] == readyWord) {
            sandbox_.takeResults(true);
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
    auto move = [this, x = *x, y = *y] {
        if (window_) window_->movePointer(x, y);
    };
    auto button = [this, x = *x, y = *y](bool down) {
        if (window_) window_->pushClick(x, y, down);
    };
    inputSteps_.insert(inputSteps_.end(), {move, move, [button] { button(true); }, [button] { button(false); }, [] {}});
}

void Script::key(const std::vector<std::string>& words) {
    const std::optional<Key> key = words.size() == 2 || words.size() == 3 ? keyFromName(words[1]) : std::nullopt;
    const std::optional<int> frames = words.size() == 3 ? parseNumber<int>(words[2]) : 1;
    if (!key || !frames || *frames < 1 || *frames > longestKeyHold) {
        sandbox_.host().console().log(fmt::format(
            "sandbox_key: usage: sandbox_key NAME [FRAMES], a key by its SDL name, held down FRAMES frames (1 to {})",
            longestKeyHold));
        return;
    }
    // Down for FRAMES frames, up on the next.
    auto press = [this, key = *key](bool down) {
        if (window_) window_->pushKey(key, down);
    };
    inputSteps_.push_back([press] { press(true); });
    inputSteps_.insert(inputSteps_.end(), static_cast<std::size_t>(*frames - 1), [] {});
    inputSteps_.insert(inputSteps_.end(), {[press] { press(false); }, [] {}});
}

}  // namespace sandbox
