// Fuzzes the host console's line handling: splitting, quoting, setting and printing variables,
// clamping (a bounded variable never reads outside its bounds), commands, and the refusal of
// over-long lines.
#include "console.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::Console console;
    console.registerVariable(host::hostOwner, {"QLM_difficulty", "14", "", true, true, 5, true, 25, true});
    console.registerVariable(host::hostOwner, {"QLM_best_times", "1080,1080", "", false, false, 0, false, 0, true});
    console.registerVariable(host::hostOwner, {"sv_soccar_gravity", "-650", "", true, false, 0, false, 0, false});
    int runs = 0;
    console.registerCommand(host::hostOwner, {"quelmara", "", 0, host::hostOwner,
                                              [&runs](std::vector<std::string> words) { runs += !words.empty(); }});
    console.addChangeHandler(
        console.find("QLM_difficulty"), host::hostOwner, nullptr,
        [&console](std::string, CVarWrapper) { (void)console.intValue(console.find("QLM_difficulty")); });
    console.execute(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)console.configText();
    // Whatever the text, the bounded variable reads within its bounds.
    const int difficulty = console.intValue(console.find("QLM_difficulty"));
    if (difficulty < 5 || difficulty > 25) std::abort();
    return 0;
}
