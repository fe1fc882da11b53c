/*
 * Keeps a name and a key for each board address in one small JSON file. Looking one up and storing
 * one both start from readKeys, which reads the file anew each time, so a lookup sees what the
 * last successful write left. Storing rewrites the whole document: the entries for other boards
 * are carried over and the new one goes at the end.
 */
#include "board_identity.h"

#include "path_text.h"

#include "line_reader.h"
#include "replacing_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdio>

namespace sandbox {

namespace {

using nlohmann::json;

// The file's own mode: its owner reads and writes it, nobody else anything.
constexpr unsigned ownerOnly = 0600;
// A file of a few boards' keys is a few hundred bytes; one past this is none of ours.
constexpr std::uintmax_t largestKeysFile = std::uintmax_t{64} * 1024;

// The file's JSON; an empty object where there is no file yet.
host::Expected<json> readKeys(const std::filesystem::path& file) {
    const host::Expected<std::optional<host::OpenedFile>> opened =
        host::openRegularFileIfPresent(file, largestKeysFile);
    if (!opened) return host::failure(fmt::format("cannot read {}: {}", utf8Text(file), opened.error().message));
    if (!*opened) return json::object();
    std::string text;
    char buffer[4096];
    for (std::size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, opened->value().get())) > 0;)
        text.append(buffer, read);
    // With exceptions turned off, text that does not parse comes back as a discarded value instead
    // of a throw. An empty file ends there too, so it counts as damaged, unlike an absent one.
    json keys = json::parse(text, nullptr, false);
    if (keys.is_discarded() || !keys.is_object() || (keys.contains("boards") && !keys["boards"].is_array()))
        return host::failure(fmt::format("{} is damaged: it holds no board keys", utf8Text(file)));
    return keys;
}

}  // namespace

std::filesystem::path boardKeysFile(const std::filesystem::path& config) {
    std::filesystem::path file = config;
    // stem() drops the last extension only: "a.b.cfg" gives "a.b.board-keys.json" in the same
    // folder.
    file.replace_filename(utf8Text(config.stem()) + ".board-keys.json");
    return file;
}

host::Expected<std::optional<BoardIdentity>> BoardKeys::find(const std::string& board) const {
    const host::Expected<json> keys = readKeys(file_);
    if (!keys) return tl::unexpected(keys.error());
    for (const json& entry : keys->value("boards", json::array())) {
        // is_object() has to come first, as value() throws on anything else. An entry whose name
        // or key is missing or empty is passed over and the search goes on.
        if (entry.is_object() && entry.value("board", "") == board && entry.value("name", "") != "" &&
            entry.value("key", "") != "") {
            return BoardIdentity{entry.value("name", ""), entry.value("key", "")};
        }
    }
    return std::nullopt;
}

host::Expected<> BoardKeys::keep(const std::string& board, const BoardIdentity& identity) const {
    host::Expected<json> keys = readKeys(file_);
    // Stopping at an unreadable or damaged file keeps it from being replaced by one that holds
    // this board alone.
    if (!keys) return tl::unexpected(keys.error());
    json boards = json::array();
    for (const json& entry : keys->value("boards", json::array())) {
        // Every entry for this board is left out, duplicates included, so exactly one remains
        // after the push below. Entries that are not objects are carried over untouched.
        if (!entry.is_object() || entry.value("board", "") != board) boards.push_back(entry);
    }
    boards.push_back(json{{"board", board}, {"name", identity.name}, {"key", identity.key}});
    (*keys)["boards"] = boards;
    host::makeFolders(file_.parent_path());
    host::ReplacingFile out;
    host::Expected<> written = out.openReal(host::realFile(file_), ownerOnly);
    if (written) {
        out.write(keys->dump(2));
        out.write("\n");
        written = out.commit();
    }
    if (!written) return host::failure(fmt::format("cannot write {}: {}", utf8Text(file_), written.error().message));
    return {};
}

}  // namespace sandbox
