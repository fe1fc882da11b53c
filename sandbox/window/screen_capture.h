// Pictures of the window as PNG files: the one --screenshot asks for after the last frame, and
// any a script asks for with `sandbox_screenshot FILE.png` (taken when that frame is drawn).
#pragma once

#include "command_owner.h"
#include "failure.h"

#include <filesystem>
#include <vector>

namespace sandbox {

class Sandbox;

// Writes what the current OpenGL context has drawn into its back buffer, `width` × `height`
// pixels, as a PNG. Call after drawing and before swapping. Fails with the reason the file could not
// be written (a full disk included).
[[nodiscard]] host::Expected<> writeBackBufferPng(const std::filesystem::path& path, int width, int height);

class ScreenCapture {
public:
    // Registers `sandbox_screenshot`, which goes again with this object.
    explicit ScreenCapture(Sandbox& sandbox);

    // Writes the pictures asked for since the last call; call once the frame is drawn. False
    // (with a console line) if any could not be written.
    [[nodiscard]] bool takeRequested(int width, int height);

private:
    Sandbox& sandbox_;
    std::vector<std::filesystem::path> requested_;
    host::CommandOwner commands_;
};

}  // namespace sandbox
