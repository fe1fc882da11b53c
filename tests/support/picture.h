// A PNG the window wrote (a screenshot), read back as RGB pixels for the tests to look at.
#pragma once

#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace testing_support {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    bool load(const std::filesystem::path& path) {
        int channels = 0;
        unsigned char* data = stbi_load(path.string().c_str(), &width, &height, &channels, 3);
        if (!data) return false;
        rgb.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        stbi_image_free(data);
        return true;
    }
    // The pixel at (x, y), inside the picture: its red, green and blue.
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
    }
    // How many pixels in the box [x0, x1) × [y0, y1) pass the test.
    template <typename Test>
    int count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const unsigned char* p = at(x, y);
                n += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        }
        return n;
    }
};

}  // namespace testing_support
