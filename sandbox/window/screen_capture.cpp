#include "screen_capture.h"

#include "sandbox.h"

#include "replacing_file.h"

#include "gl_api.h"
#include "path_text.h"

#include <fmt/format.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

host::Expected<> writeBackBufferPng(const std::filesystem::path& path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows run bottom up; a PNG's top down.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    }
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    // Encoded in memory, then put in place whole: a failed write leaves an older picture as it was.
    std::string png;
    auto append = [](void* target, void* data, int size) {
        static_cast<std::string*>(target)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, width, height, 4, flipped.data(), static_cast<int>(row)) == 0) {
        return host::failure("the picture cannot be encoded");
    }
    return host::replaceFile(path, png);
}

ScreenCapture::ScreenCapture(Sandbox& sandbox) : sandbox_(sandbox), commands_(sandbox.host()) {
    commands_.addCommand(
        "sandbox_screenshot", "sandbox_screenshot FILE.png: writes the window's picture once drawn",
        [this](const std::vector<std::string>& words) {
            if (words.size() != 2) {
                return sandbox_.host().console().log("sandbox_screenshot: usage: sandbox_screenshot FILE.png");
            }
            requested_.push_back(pathFromUtf8(words[1]));
        });
}

bool ScreenCapture::takeRequested(int width, int height) {
    bool ok = true;
    for (const std::filesystem::path& path : requested_) {
        if (const host::Expected<> written = writeBackBufferPng(path, width, height); !written) {
            sandbox_.host().console().log(
                fmt::format("sandbox_screenshot: cannot write {}: {}", utf8Text(path), written.error().message));
            ok = false;
        }
    }
    requested_.clear();
    return ok;
}

}  // namespace sandbox
