#include "run_ghost.h"

#include "entropy_tap.h"
#include "path_text.h"
#include "run_code_lines.h"
#include "run_sharing.h"

#include "line_reader.h"
#include "plugin_library.h"
#include "replacing_file.h"

#include <fmt/format.h>

#include <cstdio>

namespace sandbox {

namespace {

bool sameRotator(const Rotator& a, const Rotator& b) {
    return a.Pitch == b.Pitch && a.Yaw == b.Yaw && a.Roll == b.Roll;
}

// The whole of a file's bytes, or why not.
host::Expected<std::string> fileBytes(const std::filesystem::path& path) {
    const host::Expected<host::OpenedFile> opened = host::openRegularFile(path, std::uintmax_t{1} << 30);
    if (!opened) return tl::unexpected(opened.error());
    std::string bytes;
    char buffer[1 << 16];
    for (std::size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, opened->get())) > 0;)
        bytes.append(buffer, read);
    if (std::ferror(opened->get()) != 0) return host::failure("it cannot be read");
    return bytes;
}

// A copy of the plugin library beside none of the player's files: the system's temporary folder.
host::Expected<std::filesystem::path> copyOfPlugin(const std::filesystem::path& plugin) {
    const host::Expected<std::string> bytes = fileBytes(plugin);
    if (!bytes) return host::failure(fmt::format("cannot read {}: {}", utf8Text(plugin), bytes.error().message));
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return host::failure(fmt::format("no temporary folder for the verifier's plugin: {}", error.message()));
    std::filesystem::path copy = folder / ("quelmara-ghost-verifier-" + utf8Text(plugin.filename()));
    // Put in place by a rename, so that another freeplay's copy, loaded, is never written over.
    if (const host::Expected<> written = host::replaceFile(copy, *bytes); !written) {
        return host::failure(fmt::format("cannot write {}: {}", utf8Text(copy), written.error().message));
    }
    return copy;
}

// The verifier, loaded at the first run with a copy of the plugin at `plugin`, or why not.
host::Expected<> loadVerifier(std::unique_ptr<RunVerifier>& verifier, const std::filesystem::path& plugin) {
    if (verifier) return {};
    const host::Expected<std::filesystem::path> copy = copyOfPlugin(plugin);
    if (!copy) return tl::unexpected(copy.error());
    host::Expected<std::unique_ptr<RunVerifier>> loaded = RunVerifier::load(*copy);
    // Loaded, the library needs its file no more (where the system lets it go).
    std::error_code ignored;
    std::filesystem::remove(*copy, ignored);
    if (!loaded) return tl::unexpected(loaded.error());
    verifier = std::move(*loaded);
    return {};
}

// The run verified by the verifier (loaded first if need be), and what its ghost plays.
RunGhostVerifier::Outcome verifyRun(std::unique_ptr<RunVerifier>& verifier, const std::filesystem::path& plugin,
                                    const RunCode& run) {
    if (const host::Expected<> loaded = loadVerifier(verifier, plugin); !loaded) return tl::unexpected(loaded.error());
    const host::Expected<VerifiedRun> verified = verifier->verify(run);
    // What the plugin drew for the verifier's rounds is no other round's.
    static_cast<void>(entropy::takeDrawn());
    if (!verified) return host::failure(notVerifiedLine(verified.error()));
    return RaceableRun{*verified,
                       endedRoundSetup(verified->start, verified->target, verified->difficulty, verified->ticks),
                       decodeInputs(run.inputs)};
}

}  // namespace

bool racesOn(const RaceableRun& run, const PlayedRound& round) {
    const VerifiedRun& verified = run.verified;
    if (verified.mode != round.mode || verified.packRound != round.packRound || verified.difficulty != round.difficulty)
        return false;
    return round.packRound > 0 ||
           (sameRotator(verified.start, round.start) && sameRotator(verified.target, round.target));
}

std::string racedRoundText(const RaceableRun& run) {
    const VerifiedRun& verified = run.verified;
    if (verified.packRound > 0)
        return fmt::format("pack round {} at difficulty {}", verified.packRound, verified.difficulty);
    return fmt::format("its very random round of training mode {} at difficulty {}", verified.mode,
                       verified.difficulty);
}

RunGhostVerifier::RunGhostVerifier(Sandbox& sandbox) : sandbox_(sandbox), verifiers_(std::make_shared<Verifiers>()) {}

host::Expected<std::filesystem::path> RunGhostVerifier::pluginPath() {
    host::Host& host = sandbox_.host();
    const std::vector<std::string> plugins = host.loadedPlugins();
    const host::LoadedPlugin* loaded = plugins.empty() ? nullptr : host.plugin(plugins.front());
    if (!loaded) return host::failure("no plugin is loaded to verify the run with");
    return loaded->path();
}

std::optional<RunGhostVerifier::Outcome> RunGhostVerifier::start(const std::string& codeOrFile) {
    const host::Expected<std::string> code = runCodeText(codeOrFile);
    if (!code) return tl::unexpected(code.error());
    host::Expected<RunCode> run = decodeRunCode(*code);
    if (!run) return host::failure(notVerifiedLine(run.error()));
    const host::Expected<std::filesystem::path> plugin = pluginPath();
    if (!plugin) return tl::unexpected(plugin.error());
    outcome_ = std::make_shared<std::optional<Outcome>>();
    job_.start([verifiers = verifiers_, outcome = outcome_, plugin = *plugin, run = std::move(*run)] {
        *outcome = verifyRun(verifiers->verifier, plugin, run);
    });
    if (!sandbox_.waitsForResults()) return std::nullopt;
    return take(true);
}

std::optional<RunGhostVerifier::Outcome> RunGhostVerifier::take(bool wait) {
    if (!job_.pending() || (!wait && BackgroundJob::threaded && !job_.done())) return std::nullopt;
    job_.finish();
    return std::exchange(*outcome_, std::nullopt);
}

}  // namespace sandbox
