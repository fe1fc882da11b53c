// Fuzzes the sandbox's own commands as a typed line runs them: sandbox_rotation and
// sandbox_frames at any integer, exec of a file that holds the same input (so that it may exec
// itself), and the line budget that stops them. The budget is small, so that each input is quick.
#include "sandbox.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = std::filesystem::temp_directory_path() / "quelmara-fuzz-exec.txt";
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    sandbox::Sandbox box("");
    box.setLineLimits({200, 50});
    const std::uint64_t framesBefore = box.host().frameCount();
    box.runLine(text);
    box.runLine("exec " + file.string());
    // Each of the two lines keeps to its frames.
    if (box.host().frameCount() - framesBefore > 100) std::abort();
    return 0;
}
