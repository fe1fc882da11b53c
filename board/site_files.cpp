#include "site_files.h"

#include <fmt/format.h>

#include <system_error>

namespace board {

namespace {

// By the file's extension (cpp-httplib's, without the dot). WebAssembly must be
// application/wasm for a browser to compile it as it arrives; the page's code travels packed
// (freeplay.wasm.gz) and is unpacked by the page itself, so it is served as the file it is.
constexpr struct {
    const char* extension;
    const char* type;
} siteTypes[] = {
    {"html", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"wasm", "application/wasm"},
    {"gz", "application/gzip"},
    {"json", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"txt", "text/plain; charset=utf-8"},
};

}  // namespace

host::Expected<> serveSite(httplib::Server& server, const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return host::failure(fmt::format(
            "no page is served: {} is not a folder (scripts/build-web makes build/web/page)", folder.string()));
    }
    for (const auto& [extension, type] : siteTypes) server.set_file_extension_and_mimetype_mapping(extension, type);
    // The service worker keeps the page's files by the build's version; the browser asks each time.
    const httplib::Headers headers{{"Cache-Control", "no-cache"}, {"X-Content-Type-Options", "nosniff"}};
    if (!server.set_mount_point("/", folder.string(), headers)) {
        return host::failure(fmt::format("no page is served: cannot serve the folder {}", folder.string()));
    }
    return {};
}

}  // namespace board
