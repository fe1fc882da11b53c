#include "run_sharing.h"

#include "code_text.h"
#include "playable_round.h"
#include "run_code.h"

#include "line_reader.h"
#include "number_text.h"
#include "path_text.h"
#include "replacing_file.h"

#include <fmt/format.h>

#include <cstdio>

namespace sandbox {

host::Expected<std::string> shareRun(HistoryDb& history, std::int64_t id) {
    const PlayableRound read = readPlayableRound(history, id);
    if (read.missing) return host::failure(fmt::format("no round {} in {}", id, utf8Text(history.path())));
    if (!read.round) return host::failure(fmt::format("round {} cannot be shared: {}", id, read.refusal));
    return encodeRunCode(runCodeOf(*read.round));
}

host::Expected<> exportRun(HistoryDb& history, std::int64_t id, const std::filesystem::path& file) {
    const host::Expected<std::string> code = shareRun(history, id);
    if (!code) return tl::unexpected(code.error());
    host::ReplacingFile out;
    host::Expected<> written = out.open(file);
    if (written) {
        out.write(*code);
        out.write("\n");
        written = out.commit();
    }
    if (!written) return host::failure(fmt::format("cannot write {}: {}", utf8Text(file), written.error().message));
    return {};
}

host::Expected<std::string> runCodeText(const std::string& codeOrFile) {
    if (codeOrFile.starts_with(runCodePrefix)) return codeOrFile;
    const std::filesystem::path file = pathFromUtf8(codeOrFile);
    const host::Expected<host::OpenedFile> opened = host::openRegularFile(file, longestRunCodeText);
    if (!opened) {
        return host::failure(
            fmt::format("{} is neither a run code nor a file that holds one ({})", codeOrFile, opened.error().message));
    }
    std::string text;
    char buffer[4096];
    for (std::size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, opened->get())) > 0;) {
        text.append(buffer, read);
        if (text.size() > longestRunCodeText) break;
    }
    if (std::ferror(opened->get()) != 0) return host::failure(fmt::format("cannot read {}", codeOrFile));
    return text;
}

ShareCommand::ShareCommand(Sandbox& sandbox, HistoryDb& history)
    : sandbox_(sandbox), history_(history), commands_(sandbox.host()) {
    commands_.addCommand(shareRunCommand, "sandbox_share_run ID: prints recorded round ID as a run code",
                         [this](const std::vector<std::string>& words) {
                             const std::optional<std::int64_t> id =
                                 words.size() == 2 ? parseNumber<std::int64_t>(words[1]) : std::nullopt;
                             host::Console& console = sandbox_.host().console();
                             if (!id || *id < 1) {
                                 return console.log(fmt::format("{}: usage: {} ID, the number of a recorded round",
                                                                shareRunCommand, shareRunCommand));
                             }
                             const host::Expected<std::string> code = shareRun(history_, *id);
                             console.log(code ? *code : fmt::format("{}: {}", shareRunCommand, code.error().message));
                         });
}

}  // namespace sandbox
