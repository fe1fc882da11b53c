// Fuzzes the best-times text as the plugin reads it when it sets up the first round after a load:
// through the loaded library in the simulated host, one load for each input, and a frame that
// draws the table. The pure reader is run too, so that the fuzzer sees the parser's coverage.
#include "best_times_text.h"
#include "host.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    BestTimes times = {1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080};
    readBestTimesText(text, times);

    static host::Host* host = [] {
        auto* created = new host::Host();  // lives as long as the fuzzing process
        return created;
    }();
    if (!host->loadPlugin(QUELMARA_PLUGIN_PATH)) std::abort();
    const pluginsdk::ObjectId stored = host->console().find("QLM_best_times");
    host->console().setValue(stored, text);
    host->executeCommand("QLM_enabled 1; quelmara");
    if (host->drawableCount() != 1) std::abort();
    host->runFrame();
    if (!host->unloadPlugin("Quelmara")) std::abort();
    return 0;
}
