// Fuzzes the run code's reader as --verify-run and a server that accepts codes use it: an input
// that begins as a code does is read as a code's text, any other as a payload whose check was
// found right (so the fields' reader is reached without the fuzzer having to forge a CRC-32).
// Whatever decodes is verified through the real plugin. Nothing may crash, overflow or leak, and
// the reader allocates no more than its bounds.
#include "code_text.h"
#include "playable_round.h"
#include "run_code.h"
#include "run_verifier.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const host::Expected<sandbox::RunCode> run =
        text.starts_with(sandbox::runCodePrefix)
            ? sandbox::decodeRunCode(text)
            : sandbox::decodeRunPayload(std::vector<std::uint8_t>(data, data + size));
    if (!run) {
        if (run.error().message.empty()) std::abort();
        return 0;
    }
    if (run->ticks < 1 || run->ticks > sandbox::longestPlayableTicks ||
        run->inputs.size() != static_cast<std::size_t>(run->ticks) * sandbox::inputBytesPerTick) {
        std::abort();
    }
    // A verifier of its own for each input that decodes: the plugin is unloaded before the input
    // ends, never by the exit's destructors.
    host::Expected<std::unique_ptr<sandbox::RunVerifier>> verifier = sandbox::RunVerifier::load(QUELMARA_PLUGIN_PATH);
    if (!verifier) std::abort();
    static_cast<void>((*verifier)->verify(*run));
    return 0;
}
