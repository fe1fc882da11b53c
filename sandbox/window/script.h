// A script for the window: console lines run a few at a time as the frames go, with
// `sandbox_wait N` letting N frames pass and `sandbox_click X Y` clicking the window.
#pragma once

#include "command_owner.h"

#include <SDL.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sandbox {

class Sandbox;

class Script {
public:
    // Registers `sandbox_click` for the window, until this object goes.
    Script(Sandbox& sandbox, SDL_Window* window);

    // Reads the script's lines; false when the file cannot be read.
    [[nodiscard]] bool load(const std::filesystem::path& path);
    // Call once a frame, before the frame's events: runs lines until one asks to wait, or takes
    // the next step of a made-up click.
    void step();

private:
    void click(const std::vector<std::string>& words);

    Sandbox& sandbox_;
    SDL_Window* window_;
    std::deque<std::string> lines_;
    std::deque<std::function<void()>> clickSteps_;
    int wait_ = 0;
    host::CommandOwner commands_;
};

}  // namespace sandbox
