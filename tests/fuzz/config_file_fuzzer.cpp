// Fuzzes the sandbox's configuration file loader: every line either sets a known variable or is
// reported and skipped.
#include "sandbox.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sandbox::Sandbox box("");
    box.host().console().registerVariable(host::hostOwner, {"QLM_difficulty", "14", "", true, true, 5, true, 25, true});
    box.host().console().registerVariable(host::hostOwner,
                                          {"QLM_best_times", "1080,1080", "", false, false, 0, false, 0, true});
    box.loadConfigText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.cfg");
    (void)box.host().console().configText();
    return 0;
}
